#include "launcher/extraction_guard.h"

#include <signal.h>

#include <cerrno>

#include "launcher/interrupt.h"

// During the extraction (the child's pause, the decode, the wait for tar) the
// decoder allocates and writes, so catch_int may not end the run there, while
// a SIGINT must still end it promptly. The guard's handler only kills tar and
// notes the interrupt; the decoder's next write then fails (SIGPIPE is
// ignored), the decoder returns, and the stage takes the interrupt once tar
// has ended, so that tar no longer unpacks into the tree being removed.

namespace {

volatile sig_atomic_t g_GuardedTar = 0;
volatile sig_atomic_t g_InterruptNoted = 0;

void catch_int_during_extraction(int) {
  const int savedErrno = errno;
  g_InterruptNoted = 1;
  if (g_GuardedTar > 0) (void)kill(g_GuardedTar, SIGKILL);
  errno = savedErrno;
}

}  // namespace

void GuardExtraction(pid_t tar) {
  g_GuardedTar = tar;
  (void)signal(SIGINT, catch_int_during_extraction);
  AllowInterrupts();
}

int EndExtractionGuard() {
  BlockInterrupts();
  (void)signal(SIGINT, catch_int);
  g_GuardedTar = 0;
  return g_InterruptNoted;
}
