#include "launcher/interrupt.h"

#include <signal.h>

#include <cerrno>
#include <cstdlib>

// SIGINT policy. catch_int ends the run with exit(1) from inside the handler,
// which runs the exit handlers (malloc, free, stdio, opendir) on top of the
// interrupted code; that is only sound when the interrupted code holds none
// of their locks. So SIGINT stays blocked from the first step of the run on,
// which also keeps a directory just made from being left behind before its
// removal is registered, and is let through only where the launcher holds no
// lock: around the wait for the install script and at explicit interrupt
// points. catch_int keeps it blocked while the exit handlers run, so a second
// SIGINT never starts a second exit. During the extraction (the child's
// pause, the decode, the wait for tar) the decoder allocates and writes while
// a SIGINT must still end the run promptly: there a handler that only kills
// the extraction child and notes the interrupt is used; the decoder's next
// write then fails (SIGPIPE is ignored), the decoder returns, and main takes
// the interrupt once the child has ended, so tar no longer unpacks into the
// tree being removed.

namespace {

volatile sig_atomic_t g_ExtractionChild = 0;
volatile sig_atomic_t g_InterruptSeen = 0;

void SetInterruptMask(int how) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  (void)sigprocmask(how, &set, nullptr);
}

void catch_int_during_extraction(int) {
  const int savedErrno = errno;
  g_InterruptSeen = 1;
  if (g_ExtractionChild > 0) (void)kill(g_ExtractionChild, SIGKILL);
  errno = savedErrno;
}

}  // namespace

void BlockInterrupts() { SetInterruptMask(SIG_BLOCK); }
void AllowInterrupts() { SetInterruptMask(SIG_UNBLOCK); }

void TakePendingInterrupt() {
  AllowInterrupts();
  BlockInterrupts();
}

void catch_int(int) {
  (void)signal(SIGINT, catch_int);
  BlockInterrupts();
  exit(1);
}

// A tar that dies early must make the decoder's write fail, not kill the
// launcher before its clean-up.
void SetUpLauncherSignals() {
  BlockInterrupts();
  (void)signal(SIGINT, catch_int);
  (void)signal(SIGPIPE, SIG_IGN);
}

void BeginExtractionInterrupts(pid_t child) {
  g_ExtractionChild = child;
  (void)signal(SIGINT, catch_int_during_extraction);
  AllowInterrupts();
}

int EndExtractionInterrupts() {
  BlockInterrupts();
  (void)signal(SIGINT, catch_int);
  g_ExtractionChild = 0;
  return g_InterruptSeen;
}

// tar and the script start with the dispositions a shell would give them, and
// a child interrupted before its exec dies without running the launcher's
// exit handlers, which would remove the tree under the launcher.
void ResetChildSignals() {
  (void)signal(SIGINT, SIG_DFL);
  (void)signal(SIGPIPE, SIG_DFL);
  AllowInterrupts();
}
