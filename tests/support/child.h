#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Forked children for tests that change process-wide state (descriptors,
// limits, user id, mounts) or run a real program; every wait is bounded.

namespace support {

inline constexpr std::chrono::seconds kChildTimeout{20};

struct ChildResult {
  bool timedOut = false;
  int status = 0;      // as waitpid gives it
  std::string output;  // what the child wrote on standard output
};

// Runs `body` in a forked child whose standard output is captured; the
// child ends with `body`'s result as its exit code. A child still running
// after `timeout` is killed.
ChildResult RunInChild(const std::function<int()>& body,
                       std::chrono::milliseconds timeout = kChildTimeout);

// Runs the program at `path` with `args` (argument 0 included) and `env`.
ChildResult RunProgram(const std::string& path, const std::vector<std::string>& args,
                       const std::vector<std::string>& env);

bool ExitedWith(const ChildResult& result, int code);

// Appends what the non-blocking `fd` holds now; at its end, closes it and
// sets it to -1.
void ReadAvailable(int& fd, std::string& into);

}  // namespace support
