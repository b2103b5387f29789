#include "launcher/install_child.h"

#include <unistd.h>

#include <cerrno>
#include <iterator>

#include "launcher/descriptors.h"
#include "launcher/interrupt.h"

void RunInstallChild(const char* scriptPath, char* const argv[], int reportFd) {
  ResetChildSignals();
  const int keep[] = {0, 1, 2, reportFd};
  CloseAllFdsExcept(keep, std::size(keep));
  execvp(scriptPath, argv);
  const int error = errno;
  (void)write(reportFd, &error, sizeof error);
  _exit(1);
}
