#include "launcher/extraction_child.h"

#include <fcntl.h>
#include <unistd.h>

#include <iterator>

#include "launcher/descriptors.h"
#include "launcher/extract_delay.h"
#include "launcher/interrupt.h"

namespace {

// The extraction child's program and arguments, run by PATH.
constexpr const char* kTarArgv[] = {"tar", "-xf", "-", nullptr};

void RedirectToDevNull(int target) {
  int fd = open("/dev/null", O_WRONLY);
  // A failed open leaves the inherited stream in place. A 0 is left alone
  // too: descriptor 0 is the pipe's read end once the child has set up.
  if (fd <= 0) return;
  if (fd != target) {
    (void)dup2(fd, target);
    (void)close(fd);
  }
}

}  // namespace

void RunExtractionChild(int readEnd, int writeEnd) {
  ResetChildSignals();
  (void)sleep(kExtractDelaySeconds);
  char* argv[std::size(kTarArgv)];
  for (std::size_t i = 0; i < std::size(kTarArgv); ++i) argv[i] = const_cast<char*>(kTarArgv[i]);
  RedirectToDevNull(2);
  (void)dup2(readEnd, 0);
  RedirectToDevNull(1);
  (void)close(readEnd);
  (void)close(writeEnd);
  CloseAllFdsExcept(kStandardFds, std::size(kStandardFds));
  execvp(argv[0], argv);
  _exit(1);
}
