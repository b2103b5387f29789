#include "launcher/interrupt.h"

#include <signal.h>

#include <cstdlib>

// SIGINT policy. catch_int ends the run with exit(1) from inside the handler,
// which runs the exit handlers (free, directory streams, stdio at exit) on top of the
// interrupted code; that is only sound when the interrupted code holds none
// of their locks. So SIGINT stays blocked from the start of the run on, which
// also keeps a directory just made from being left behind before its removal
// is registered, and is let through only where the launcher holds no lock:
// around the wait for the install script and at explicit interrupt points.
// ExitInterrupted keeps it blocked while the exit handlers run, so a second
// SIGINT never starts a second exit. The extraction stage has a policy of its
// own while it decodes (extraction_guard.cpp).

namespace {

void SetInterruptMask(int how) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  (void)sigprocmask(how, &set, nullptr);
}

}  // namespace

void BlockInterrupts() { SetInterruptMask(SIG_BLOCK); }
void AllowInterrupts() { SetInterruptMask(SIG_UNBLOCK); }

void TakePendingInterrupt() {
  AllowInterrupts();
  BlockInterrupts();
}

void ExitInterrupted() {
  BlockInterrupts();
  exit(1);
}

void catch_int(int) {
  (void)signal(SIGINT, catch_int);
  ExitInterrupted();
}

// The usage text and the decoder's writes must not kill the launcher when
// their reader has gone: the write fails, and the run goes on to its status.
// Nor may a write past RLIMIT_FSIZE (standard output appended to a file
// already past it), whose SIGXFSZ would end the launcher and leave the tree.
void IgnoreWriteSignals() {
  (void)signal(SIGPIPE, SIG_IGN);
  (void)signal(SIGXFSZ, SIG_IGN);
}

// A launcher started with SIGCHLD ignored (some services and job runners leave
// it so) would have its children reaped by the kernel, and every wait would
// fail with ECHILD although the children did their work.
void SetUpLauncherSignals() {
  BlockInterrupts();
  (void)signal(SIGINT, catch_int);
  (void)signal(SIGCHLD, SIG_DFL);
}

// tar and the script start with the dispositions a shell would give them, and
// a child interrupted before its exec dies without running the launcher's
// exit handlers, which would remove the tree under the launcher.
void ResetChildSignals() {
  (void)signal(SIGINT, SIG_DFL);
  (void)signal(SIGPIPE, SIG_DFL);
  (void)signal(SIGXFSZ, SIG_DFL);
  AllowInterrupts();
}
