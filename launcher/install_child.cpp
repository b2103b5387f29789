#include "launcher/install_child.h"

#include <unistd.h>

#include <iterator>

#include "launcher/descriptors.h"
#include "launcher/interrupt.h"

void RunInstallChild(const char* scriptPath, char* const argv[]) {
  ResetChildSignals();
  CloseAllFdsExcept(kStandardFds, std::size(kStandardFds));
  execvp(scriptPath, argv);
  _exit(1);
}
