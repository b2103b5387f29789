#include "tests/support/child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace support {

using Clock = std::chrono::steady_clock;

void ReadAvailable(int& fd, std::string& into) {
  if (fd < 0) return;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      into.append(buffer, static_cast<size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) {
      close(fd);
      fd = -1;
    }
    return;  // EAGAIN: nothing more for now
  }
}

ChildResult RunInChild(const std::function<int()>& body, std::chrono::milliseconds timeout) {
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
  int out = fds[0];
  if (pid < 0) {
    close(out);
    result.status = -1;
    return result;
  }
  fcntl(out, F_SETFL, O_NONBLOCK);
  const auto deadline = Clock::now() + timeout;
  bool ended = false;
  while (!ended || out >= 0) {
    if (Clock::now() >= deadline) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    ReadAvailable(out, result.output);
    if (!ended) ended = waitpid(pid, &result.status, WNOHANG) == pid;
    pollfd p{out, POLLIN, 0};
    if (out >= 0)
      poll(&p, 1, 10);
    else
      usleep(10000);
  }
  if (out >= 0) close(out);
  if (!ended) waitpid(pid, &result.status, 0);
  return result;
}

ChildResult RunProgram(const std::string& path, const std::vector<std::string>& args,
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

bool ExitedWith(const ChildResult& result, int code) {
  return !result.timedOut && WIFEXITED(result.status) && WEXITSTATUS(result.status) == code;
}

}  // namespace support
