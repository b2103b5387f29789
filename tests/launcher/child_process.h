#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Forked children for tests that change process-wide state (descriptors,
// limits, user id, mounts) or run a real program; every wait is bounded.

namespace launcher_test {

inline constexpr std::chrono::seconds kChildTimeout{20};

struct ChildResult {
  bool timedOut = false;
  int status = 0;      // as waitpid gives it
  std::string output;  // what the child wrote on standard output
};

// Runs `body` in a forked child whose standard output is captured; the
// child ends with `body`'s result as its exit code. A child still running
// after kChildTimeout is killed.
inline ChildResult RunInChild(const std::function<int()>& body) {
  ChildResult result;
  int fds[2];
  if (pipe(fds) != 0) {
    result.status = -1;
    return result;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], 1);
    close(fds[1]);
    _exit(body());
  }
  close(fds[1]);
  const auto deadline = std::chrono::steady_clock::now() + kChildTimeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(got));
  }
  close(fds[0]);
  while (!result.timedOut && waitpid(pid, &result.status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      result.timedOut = true;
      kill(pid, SIGKILL);
    }
    usleep(10000);
  }
  if (result.timedOut) waitpid(pid, &result.status, 0);
  return result;
}

// Runs the program at `path` with `args` (argument 0 included) and `env`.
inline ChildResult RunProgram(const std::string& path, const std::vector<std::string>& args,
                              const std::vector<std::string>& env) {
  return RunInChild([&] {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    execve(path.c_str(), argv.data(), envp.data());
    return 127;
  });
}

inline bool ExitedWith(const ChildResult& r, int code) {
  return !r.timedOut && WIFEXITED(r.status) && WEXITSTATUS(r.status) == code;
}

}  // namespace launcher_test
