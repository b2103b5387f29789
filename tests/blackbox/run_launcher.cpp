#include "tests/blackbox/run_launcher.h"

#include <fcntl.h>
#include <grp.h>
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

#include "tests/blackbox/scratch.h"

namespace bb {
namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void exec_child(const Launch& r, int out_w, int err_w, char** argv, char** envp) {
  (void)setpgid(0, 0);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int sig : {SIGINT, SIGPIPE, SIGTERM, SIGQUIT, SIGCHLD}) (void)sigaction(sig, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  (void)sigprocmask(SIG_SETMASK, &none, nullptr);
  if (r.sigchld_ignored) (void)signal(SIGCHLD, SIG_IGN);

  int devnull = open("/dev/null", O_RDWR);
  if (devnull < 0 || dup2(devnull, 0) < 0 || dup2(out_w, 1) < 0 || dup2(err_w, 2) < 0) _exit(126);
  if (r.stdout_reader_gone) {
    int gone[2];
    if (pipe(gone) != 0 || close(gone[0]) != 0 || dup2(gone[1], 1) < 0) _exit(126);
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
  for (int fd : r.extra_fds) {
    int f = open(r.extra_fd_file.c_str(), O_RDONLY);
    if (f < 0 || (f != fd && (dup2(f, fd) < 0 || close(f) < 0))) _exit(126);
  }
  (void)umask(r.umask_value);
  if (r.as_nobody) {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(126);
  }
  if (chdir(r.cwd.c_str()) != 0) _exit(126);
  for (int fd : r.closed_std_fds) (void)close(fd);
  execve(r.exe.c_str(), argv, envp);
  _exit(127);
}

void drain(int& fd, std::string& into) {
  if (fd < 0) return;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      into.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) {
      close(fd);
      fd = -1;
    }
    return;  // EAGAIN: nothing more for now
  }
}

bool condition_holds(const Interrupt& i, Clock::time_point since_when, const std::string& out) {
  switch (i.when) {
    case Interrupt::When::AfterMs:
      return Clock::now() - since_when >= std::chrono::milliseconds(i.ms);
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
bool reap_group(pid_t pgid) {
  for (;;) {
    int st = 0;
    pid_t p = waitpid(-pgid, &st, WNOHANG);
    if (p > 0) continue;
    if (p < 0 && errno == EINTR) continue;
    return p < 0 && errno == ECHILD;
  }
}

}  // namespace

int Outcome::exit_code() const { return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1; }
int Outcome::term_signal() const { return WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0; }

std::string Outcome::describe() const {
  std::string s;
  if (timed_out) s += "TIMED OUT (killed); ";
  if (WIFEXITED(wait_status))
    s += "exit status " + std::to_string(exit_code());
  else if (WIFSIGNALED(wait_status))
    s += "killed by signal " + std::to_string(term_signal());
  if (group_left) s += "; processes of its group outlived it";
  s += "; " + std::to_string(seconds) + " s\n--- stdout ---\n" + out + "\n--- stderr ---\n" + err;
  return s;
}

Outcome run(const Launch& r) {
  static const bool subreaper = prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
  (void)subreaper;

  std::vector<std::string> arg_strings;
  arg_strings.push_back(r.argv0.value_or(r.exe));
  arg_strings.insert(arg_strings.end(), r.args.begin(), r.args.end());
  std::vector<char*> argv;
  for (auto& a : arg_strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The shim acts in the launcher process alone, named by the pid it will have.
  std::vector<std::string> env_strings = r.env;
  const bool preloads =
      std::any_of(env_strings.begin(), env_strings.end(),
                  [](const std::string& e) { return e.rfind("LD_PRELOAD=", 0) == 0; });
  if (preloads) env_strings.emplace_back("FAULT_PID=");
  std::vector<char*> envp;
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  char pid_entry[32];

  // A harness that cannot start the launcher reports it as a run that never
  // ended, so every test's expectations fail loudly.
  auto not_started = [](const char* what) {
    Outcome o;
    o.timed_out = true;
    o.err = std::string("test harness: ") + what + " failed";
    return o;
  };
  int out_pipe[2], err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return not_started("pipe");
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    close(out_pipe[0]);
    close(out_pipe[1]);
    return not_started("pipe");
  }
  const auto start = Clock::now();
  pid_t pid = fork();
  if (pid < 0) {
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
    return not_started("fork");
  }
  if (pid == 0) {
    if (preloads) {
      std::snprintf(pid_entry, sizeof pid_entry, "FAULT_PID=%d", static_cast<int>(getpid()));
      envp[envp.size() - 2] = pid_entry;
    }
    exec_child(r, out_pipe[1], err_pipe[1], argv.data(), envp.data());
  }
  (void)setpgid(pid, pid);
  close(out_pipe[1]);
  close(err_pipe[1]);
  int fds[2] = {out_pipe[0], err_pipe[0]};
  for (int fd : fds) fcntl(fd, F_SETFL, O_NONBLOCK);

  Outcome o;
  o.pid = pid;
  size_t next_interrupt = 0;
  auto interrupt_clock = start;
  bool launcher_done = false;
  Clock::time_point ended{};
  for (;;) {
    drain(fds[0], o.out);
    drain(fds[1], o.err);
    if (o.first_output_seconds < 0 && !o.out.empty()) o.first_output_seconds = since(start);
    if (!launcher_done) {
      int st = 0;
      pid_t p = waitpid(pid, &st, WNOHANG);
      if (p == pid) {
        launcher_done = true;
        o.wait_status = st;
        o.seconds = since(start);
        ended = Clock::now();
      } else if (Clock::now() - start > r.timeout) {
        o.timed_out = true;
        kill(-pid, SIGKILL);
        waitpid(pid, &o.wait_status, 0);
        o.seconds = since(start);
        launcher_done = true;
        ended = Clock::now();
      } else {
        // Interrupts whose conditions already hold go out back to back.
        while (next_interrupt < r.interrupts.size() &&
               condition_holds(r.interrupts[next_interrupt], interrupt_clock, o.out)) {
          kill(r.interrupts[next_interrupt].to_group ? -pid : pid, SIGINT);
          ++o.interrupts_sent;
          ++next_interrupt;
          interrupt_clock = Clock::now();
        }
      }
    }
    if (launcher_done) {
      if (reap_group(pid) && fds[0] < 0 && fds[1] < 0) break;
      if (Clock::now() - ended > r.linger) {
        o.group_left = !reap_group(pid);
        kill(-pid, SIGKILL);
        while (!reap_group(pid)) usleep(1000);
        drain(fds[0], o.out);
        drain(fds[1], o.err);
        break;
      }
    }
    pollfd p[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
    poll(p, 2, 5);
  }
  for (int fd : fds)
    if (fd >= 0) close(fd);
  return o;
}

}  // namespace bb
