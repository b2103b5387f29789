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
  int ms = 0;             // AfterMs: since the previous interrupt (or the start)
  std::string what;       // FileExists: a path; OutputHas: text on standard output
  bool to_group = false;  // to the whole process group, like a terminal's Ctrl-C
};

struct Launch {
  std::string exe;
  std::vector<std::string> args;     // argv[1...]
  std::optional<std::string> argv0;  // default: exe
  std::vector<std::string> env;      // the whole environment, "NAME=value"
  std::string cwd;
  std::vector<int> extra_fds;  // left open on extra_fd_file across the exec
  std::string extra_fd_file = "/dev/null";
  std::vector<int> closed_std_fds;  // any of 0, 1, 2: closed at the exec
  std::optional<rlim_t>
      nofile;  // RLIMIT_NOFILE, soft and hard (or the hard limit, if lower and not to be raised)
  bool as_nobody = false;           // privileges dropped before the exec
  bool sigchld_ignored = false;     // SIGCHLD ignored across the exec, as some services leave it
  bool stdout_reader_gone = false;  // standard output a pipe whose reader has already exited
  mode_t umask_value = 022;
  std::vector<Interrupt> interrupts;
  std::chrono::milliseconds timeout{20000};  // launcher killed and run failed after it
  std::chrono::milliseconds linger{3000};    // how long its children may outlive it
};

struct Outcome {
  int wait_status = 0;
  bool timed_out = false;
  bool group_left = false;  // processes of its group were still alive after the linger
  std::string out, err;
  double seconds = 0;                // until the launcher itself ended
  double first_output_seconds = -1;  // when standard output first had bytes
  int interrupts_sent = 0;
  pid_t pid = -1;  // the launcher's

  int exit_code() const;    // -1 unless it exited
  int term_signal() const;  // 0 unless a signal ended it
  std::string describe() const;
};

Outcome run(const Launch& r);

}  // namespace bb
