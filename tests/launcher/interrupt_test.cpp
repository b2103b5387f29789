#include "launcher/interrupt.h"
#include "launcher/extraction_guard.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/support/child.h"

namespace {

using support::ExitedWith;
using support::RunInChild;

bool InterruptBlocked() {
  sigset_t set;
  sigprocmask(SIG_BLOCK, nullptr, &set);
  return sigismember(&set, SIGINT) == 1;
}

void (*Disposition(int signum))(int) {
  struct sigaction action;
  sigaction(signum, nullptr, &action);
  return action.sa_handler;
}

// An exit handler that is itself interrupted twice: it must run once, and
// the run must still end with status 1.
void InterruptedExitHandler() {
  raise(SIGINT);
  raise(SIGINT);
  printf("handler ran blocked=%d\n", InterruptBlocked() ? 1 : 0);
  fflush(stdout);
}

TEST(InterruptTest, AnInterruptRunsTheExitHandlersOnceWithStatusOne) {
  const auto result = RunInChild([] {
    IgnoreWriteSignals();
    signal(SIGCHLD, SIG_IGN);
    SetUpLauncherSignals();
    if (!InterruptBlocked() || Disposition(SIGPIPE) != SIG_IGN) return 10;
    if (Disposition(SIGXFSZ) != SIG_IGN) return 10;
    if (Disposition(SIGCHLD) != SIG_DFL) return 11;
    atexit(InterruptedExitHandler);
    raise(SIGINT);  // stays pending while blocked
    printf("still running\n");
    TakePendingInterrupt();
    printf("not reached\n");
    return 0;
  });
  EXPECT_TRUE(ExitedWith(result, 1)) << result.status;
  EXPECT_EQ(result.output, "still running\nhandler ran blocked=1\n");
}

// During the extraction an interrupt only kills the child and is noted;
// afterwards catch_int is back and SIGINT blocked.
TEST(InterruptTest, DuringTheExtractionAnInterruptKillsTheChild) {
  const auto result = RunInChild([] {
    SetUpLauncherSignals();
    const pid_t child = fork();
    if (child == 0) {
      ResetChildSignals();
      signal(SIGINT, SIG_IGN);  // only the launcher's kill can end it
      pause();
      _exit(0);
    }
    GuardExtraction(child);
    if (InterruptBlocked()) return 10;
    kill(getpid(), SIGINT);
    int status = 0;
    if (waitpid(child, &status, 0) != child) return 11;
    const int noted = EndExtractionGuard();
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) return 12;
    if (noted != 1 || !InterruptBlocked() || Disposition(SIGINT) != catch_int) return 13;
    return 0;
  });
  EXPECT_TRUE(ExitedWith(result, 0)) << result.status;
}

TEST(InterruptTest, ChildrenStartWithDefaultDispositions) {
  const auto result = RunInChild([] {
    IgnoreWriteSignals();
    SetUpLauncherSignals();
    ResetChildSignals();
    if (InterruptBlocked()) return 10;
    if (Disposition(SIGINT) != SIG_DFL || Disposition(SIGPIPE) != SIG_DFL) return 11;
    if (Disposition(SIGXFSZ) != SIG_DFL) return 11;
    return 0;
  });
  EXPECT_TRUE(ExitedWith(result, 0)) << result.status;
}

}  // namespace
