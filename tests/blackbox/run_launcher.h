#pragma once
// Runs one launcher process the way a user's shell would, with everything a
// test needs to control around it, and reports how it ended.
#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace bb {

// An interrupt sent while the launcher runs, once its condition holds
// (conditions are taken in order: each waits for the one before it).
struct Interrupt {
  enum class When { AfterMs, FileExists, OutputHas };
  When when = When::AfterMs;
  int ms = 0;            // AfterMs: since the previous interrupt (or the start)
  std::string what;      // FileExists: a path; OutputHas: text on standard output
  bool toGroup = false;  // to the whole process group, like a terminal's Ctrl-C
};

struct Launch {
  std::string exe;
  std::vector<std::string> args;     // argv[1...]
  std::optional<std::string> argv0;  // default: exe
  std::vector<std::string> env;      // the whole environment, "NAME=value"
  std::string cwd;
  std::vector<int> extraFds;  // left open on extraFdFile across the exec
  std::string extraFdFile = "/dev/null";
  std::vector<int> closedStdFds;  // any of 0, 1, 2: closed at the exec
  std::optional<rlim_t>
      nofile;  // RLIMIT_NOFILE, soft and hard (or the hard limit, if lower and not to be raised)
  bool unprivileged = false;      // root drops to the unprivileged user before the exec
  bool sigchldIgnored = false;    // SIGCHLD ignored across the exec, as some services leave it
  bool stdoutReaderGone = false;  // standard output a pipe whose reader has already exited
  mode_t umaskValue = 022;
  std::string stdoutFile;          // standard output appended to this file instead of the pipe
  std::optional<rlim_t> fileSize;  // RLIMIT_FSIZE in bytes, soft and hard
  std::vector<Interrupt> interrupts;
  std::chrono::milliseconds timeout{20000};  // launcher killed and run failed after it
  std::chrono::milliseconds linger{3000};    // how long its children may outlive it
};

struct Outcome {
  int waitStatus = 0;
  bool timedOut = false;
  bool groupLeft = false;  // processes of its group were still alive after the linger
  std::string out, err;
  double seconds = 0;              // until the launcher itself ended
  double firstOutputSeconds = -1;  // when standard output first had bytes
  int interruptsSent = 0;
  pid_t pid = -1;  // the launcher's

  int ExitCode() const;    // -1 unless it exited
  int TermSignal() const;  // 0 unless a signal ended it
  std::string Describe() const;
};

Outcome RunLauncher(const Launch& r);

}  // namespace bb
