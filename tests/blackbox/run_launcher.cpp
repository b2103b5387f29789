/*
 * Runs a launcher in its own process group under prepared conditions and watches it until the
 * whole group is gone. RunLauncher builds the argument and environment arrays before the fork,
 * ExecChild sets up descriptors, limits and signals in the child, and the parent then loops: drain
 * both pipes, check for the launcher's end or timeout, send due interrupts, reap the group. The
 * process group id equals the launcher's pid, which is why kill and waitpid take -pid for the
 * group.
 */
#include "tests/blackbox/run_launcher.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "tests/support/child.h"
#include "tests/support/emulator.h"
#include "tests/support/nobody.h"

namespace bb {

using support::DropToUnprivileged;
using support::ReadAvailable;
namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void ExecChild(const Launch& r, const char* program, int outW, int errW, char** argv,
                            char** envp) {
  (void)setpgid(0, 0);
  // Ignored signals and the signal mask survive an exec, so whatever the test runner inherited
  // would otherwise reach the launcher.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int sig : {SIGINT, SIGPIPE, SIGTERM, SIGQUIT, SIGCHLD, SIGXFSZ})
    (void)sigaction(sig, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  (void)sigprocmask(SIG_SETMASK, &none, nullptr);
  // Must follow the loop above, which puts SIGCHLD back to its default.
  if (r.sigchldIgnored) (void)signal(SIGCHLD, SIG_IGN);

  int devnull = open("/dev/null", O_RDWR);
  // The copies made by dup2 lack the pipes' close-on-exec flag, so 0 to 2 stay open across the
  // exec while close_range drops the rest.
  if (devnull < 0 || dup2(devnull, 0) < 0 || dup2(outW, 1) < 0 || dup2(errW, 2) < 0) _exit(126);
  // With the read end closed, a write to standard output meets a broken pipe.
  if (r.stdoutReaderGone) {
    int gone[2];
    if (pipe(gone) != 0 || close(gone[0]) != 0 || dup2(gone[1], 1) < 0) _exit(126);
  }
  if (!r.stdoutFile.empty()) {
    int file = open(r.stdoutFile.c_str(), O_WRONLY | O_APPEND);
    if (file < 0 || dup2(file, 1) < 0 || close(file) < 0) _exit(126);
  }
  (void)close_range(3, ~0U, 0);
  if (r.nofile) {
    // Without CAP_SYS_RESOURCE the hard limit is as high as it goes.
    struct rlimit lim {
      *r.nofile, *r.nofile
    };
    if (setrlimit(RLIMIT_NOFILE, &lim) != 0) {
      if (getrlimit(RLIMIT_NOFILE, &lim) != 0) _exit(126);
      lim.rlim_cur = lim.rlim_max;
      if (setrlimit(RLIMIT_NOFILE, &lim) != 0) _exit(126);
    }
  }
  if (r.fileSize) {
    struct rlimit lim {
      *r.fileSize, *r.fileSize
    };
    if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(126);
  }
  // Comes after close_range, which would close these again, and after the descriptor limit, which
  // must exceed the highest number asked for. For {3, 5, 4000} the first open already returns 3
  // and is kept; the next returns 4, which is copied to 5 and closed, and 4000 goes the same way.
  for (int fd : r.extraFds) {
    int f = open(r.extraFdFile.c_str(), O_RDONLY);
    if (f < 0 || (f != fd && (dup2(f, fd) < 0 || close(f) < 0))) _exit(126);
  }
  (void)umask(r.umaskValue);
  // Dropped only after the limits, since raising a hard limit needs privilege; chdir then runs
  // with the reduced rights.
  if (r.unprivileged && !DropToUnprivileged()) _exit(126);
  if (chdir(r.cwd.c_str()) != 0) _exit(126);
  // Left until last: with 0 to 2 free, an earlier open would have landed on one of them.
  for (int fd : r.closedStdFds) (void)close(fd);
  execve(program, argv, envp);
  _exit(127);
}

// For AfterMs, sinceWhen is the start of the run or the moment of the previous interrupt, so
// delays in a list add up. FileExists uses lstat, so a dangling link counts as existing.
bool ConditionHolds(const Interrupt& i, Clock::time_point sinceWhen, const std::string& out) {
  switch (i.when) {
    case Interrupt::When::AfterMs:
      return Clock::now() - sinceWhen >= std::chrono::milliseconds(i.ms);
    case Interrupt::When::FileExists: {
      struct stat st {};
      return lstat(i.what.c_str(), &st) == 0;
    }
    case Interrupt::When::OutputHas:
      return out.find(i.what) != std::string::npos;
  }
  return false;
}

// Reaps every process of the group (they are ours once their parent has gone,
// since this process is a subreaper); true when none is left.
bool ReapGroup(pid_t pgid) {
  for (;;) {
    int st = 0;
    // A result of 0 means that children of the group still run, which makes the function return
    // false; ECHILD means that none remain.
    pid_t p = waitpid(-pgid, &st, WNOHANG);
    if (p > 0) continue;
    if (p < 0 && errno == EINTR) continue;
    return p < 0 && errno == ECHILD;
  }
}

}  // namespace

// Each accessor has a value for the other kind of end: -1 when the launcher did not exit by
// itself, 0 when no signal killed it.
int Outcome::ExitCode() const { return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1; }
int Outcome::TermSignal() const { return WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0; }

std::string Outcome::Describe() const {
  std::string s;
  if (timedOut) s += "TIMED OUT (killed); ";
  if (WIFEXITED(waitStatus))
    s += "exit status " + std::to_string(ExitCode());
  else if (WIFSIGNALED(waitStatus))
    s += "killed by signal " + std::to_string(TermSignal());
  if (groupLeft) s += "; processes of its group outlived it";
  s += "; " + std::to_string(seconds) + " s\n--- stdout ---\n" + out + "\n--- stderr ---\n" + err;
  return s;
}

Outcome RunLauncher(const Launch& r) {
  // Orphaned descendants are reparented to this process, so ReapGroup can wait for them; being
  // static, the call is made once per process.
  static const bool subreaper = prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
  (void)subreaper;

  std::vector<std::string> args = {r.argv0.value_or(r.exe)};
  args.insert(args.end(), r.args.begin(), r.args.end());
  // The shim acts in the launcher process alone, named by the pid it will have.
  std::vector<std::string> env = r.env;
  const bool preloads = std::any_of(
      env.begin(), env.end(), [](const std::string& e) { return e.rfind("LD_PRELOAD=", 0) == 0; });
  // A placeholder: the pid exists only after the fork, so the child swaps in the finished entry at
  // this position without growing the vector.
  if (preloads) env.emplace_back("FAULT_PID=");
  // A launcher of another architecture starts through the emulator.
  support::TargetCommand command = support::TargetCommandFor(r.exe, args, env);
  std::vector<char*> argv;
  for (auto& a : command.argv) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto faultPid = std::find(command.env.begin(), command.env.end(), "FAULT_PID=");
  // Meaningful only when preloads is true; otherwise the search may have stopped at the end, and
  // the index goes unused.
  const std::size_t faultPidAt = static_cast<std::size_t>(faultPid - command.env.begin());
  std::vector<char*> envp;
  for (auto& e : command.env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char pidEntry[32];

  // A harness that cannot start the launcher reports it as a run that never
  // ended, so every test's expectations fail loudly.
  auto notStarted = [](const char* what) {
    Outcome o;
    o.timedOut = true;
    o.err = std::string("test harness: ") + what + " failed";
    return o;
  };
  int outPipe[2], errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0) return notStarted("pipe");
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return notStarted("pipe");
  }
  const auto start = Clock::now();
  pid_t pid = fork();
  if (pid < 0) {
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
    return notStarted("fork");
  }
  if (pid == 0) {
    if (preloads) {
      std::snprintf(pidEntry, sizeof pidEntry, "FAULT_PID=%d", static_cast<int>(getpid()));
      envp[faultPidAt] = pidEntry;
    }
    ExecChild(r, command.program.c_str(), outPipe[1], errPipe[1], argv.data(), envp.data());
  }
  (void)setpgid(pid, pid);
  // While the parent held these write ends, the pipes could never reach end of file.
  close(outPipe[1]);
  close(errPipe[1]);
  int fds[2] = {outPipe[0], errPipe[0]};
  // Reads must not block, or a silent launcher would stall the timeout and the interrupts.
  for (int fd : fds) fcntl(fd, F_SETFL, O_NONBLOCK);

  Outcome o;
  o.pid = pid;
  size_t nextInterrupt = 0;
  auto interruptClock = start;
  bool launcherDone = false;
  Clock::time_point ended{};
  for (;;) {
    ReadAvailable(fds[0], o.out);
    ReadAvailable(fds[1], o.err);
    if (o.firstOutputSeconds < 0 && !o.out.empty()) o.firstOutputSeconds = Since(start);
    if (!launcherDone) {
      int st = 0;
      pid_t p = waitpid(pid, &st, WNOHANG);
      if (p == pid) {
        launcherDone = true;
        o.waitStatus = st;
        o.seconds = Since(start);
        ended = Clock::now();
      } else if (Clock::now() - start > r.timeout) {
        o.timedOut = true;
        kill(-pid, SIGKILL);
        // May block, since SIGKILL cannot be caught or ignored; it also collects the status before
        // the group is reaped.
        waitpid(pid, &o.waitStatus, 0);
        o.seconds = Since(start);
        launcherDone = true;
        ended = Clock::now();
      } else {
        // Interrupts whose conditions already hold go out back to back.
        while (nextInterrupt < r.interrupts.size() &&
               ConditionHolds(r.interrupts[nextInterrupt], interruptClock, o.out)) {
          kill(r.interrupts[nextInterrupt].toGroup ? -pid : pid, SIGINT);
          ++o.interruptsSent;
          ++nextInterrupt;
          // Restarting the clock lets a following AfterMs of 0 hold at once: a FileExists
          // interrupt followed by one sends two signals in the same pass.
          interruptClock = Clock::now();
        }
      }
    }
    if (launcherDone) {
      // Both conditions count: a process that left the group may still hold a pipe open. In that
      // case the loop runs until linger ends, and groupLeft stays false if the group itself is
      // empty.
      if (ReapGroup(pid) && fds[0] < 0 && fds[1] < 0) break;
      if (Clock::now() - ended > r.linger) {
        // Recorded before the kill, which would otherwise hide the survivors.
        o.groupLeft = !ReapGroup(pid);
        kill(-pid, SIGKILL);
        while (!ReapGroup(pid)) usleep(1000);
        // Picks up what was written between the last read and the kill.
        ReadAvailable(fds[0], o.out);
        ReadAvailable(fds[1], o.err);
        break;
      }
    }
    // poll skips negative descriptors, so a finished pipe needs no special case. The 5 ms limit
    // keeps exits, timeouts and file conditions checked even when no output arrives.
    pollfd p[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
    poll(p, 2, 5);
  }
  for (int fd : fds)
    if (fd >= 0) close(fd);
  return o;
}

}  // namespace bb
