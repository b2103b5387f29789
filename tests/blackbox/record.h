#pragma once
// What a recording fixture (the install script or the recording tar) wrote
// about the way it was started.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bb {

struct Record {
  bool started = false;              // the recording ran at all
  std::vector<std::string> cmdline;  // interpreter, script path, arguments
  std::vector<std::string> environ;  // as received at the exec
  std::string cwd;                   // physical
  std::string mode;                  // of the working directory, octal
  std::map<int, std::string> fds;    // open descriptors and their targets
  uint64_t blockedSignals = 0;       // SigBlk of /proc/<pid>/status
  uint64_t ignoredSignals = 0;       // SigIgn
};

Record ReadRecord(const std::string& dir);
std::vector<std::string> SplitNul(const std::string& s);
// The descriptors above 2, except the interpreter's own one on the script
// (its file name is given).
std::vector<int> StrayFds(const Record& r, const std::string& scriptName);
// The descriptors open on `target`.
std::vector<int> FdsOn(const Record& r, const std::string& target);
// The signal is ignored or blocked: it could not end the process.
bool DeafTo(const Record& r, int signal);

}  // namespace bb
