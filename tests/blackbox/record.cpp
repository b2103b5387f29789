/*
 * Turns the files a recording fixture wrote into a Record and answers questions about it.
 * ReadRecord fills the struct, with SplitNul cutting the argument and environment lists; StrayFds,
 * FdsOn and DeafTo then only read it.
 */
#include "tests/blackbox/record.h"

#include <sstream>

#include "tests/support/files.h"

namespace bb {

using support::Exists;
using support::ReadFile;

std::vector<std::string> SplitNul(const std::string& s) {
  std::vector<std::string> parts;
  size_t from = 0;
  while (from < s.size()) {
    size_t end = s.find('\0', from);
    if (end == std::string::npos) end = s.size();
    parts.push_back(s.substr(from, end - from));
    // Stepping past the NUL means a final one adds no empty entry, while an empty argument in the
    // middle survives: a, NUL, NUL, b gives three parts.
    from = end + 1;
  }
  return parts;
}

Record ReadRecord(const std::string& dir) {
  Record r;
  r.started = Exists(dir + "/cmdline");
  if (!r.started) return r;
  r.cmdline = SplitNul(ReadFile(dir + "/cmdline"));
  r.environ = SplitNul(ReadFile(dir + "/environ"));
  r.cwd = ReadFile(dir + "/cwd");
  if (!r.cwd.empty() && r.cwd.back() == '\n') r.cwd.pop_back();
  r.mode = ReadFile(dir + "/mode");
  if (!r.mode.empty() && r.mode.back() == '\n') r.mode.pop_back();
  std::istringstream fds(ReadFile(dir + "/fds"));
  int fd = 0;
  std::string target;
  while (fds >> fd && std::getline(fds >> std::ws, target)) r.fds[fd] = target;
  std::istringstream sig(ReadFile(dir + "/signals"));
  std::string label, mask;
  // Any label other than SigBlk: lands in ignoredSignals; the masks are hexadecimal.
  while (sig >> label >> mask) {
    (label == "SigBlk:" ? r.blockedSignals : r.ignoredSignals) = std::stoull(mask, nullptr, 16);
  }
  return r;
}

std::vector<int> StrayFds(const Record& r, const std::string& scriptName) {
  std::vector<int> stray;
  for (const auto& [fd, target] : r.fds) {
    bool ownScript =
        target.size() >= scriptName.size() &&
        target.compare(target.size() - scriptName.size(), scriptName.size(), scriptName) == 0;
    if (fd > 2 && !ownScript) stray.push_back(fd);
  }
  return stray;
}

std::vector<int> FdsOn(const Record& r, const std::string& target) {
  std::vector<int> on;
  for (const auto& [fd, t] : r.fds)
    if (t == target) on.push_back(fd);
  return on;
}

bool DeafTo(const Record& r, int signal) {
  // Signal N is bit N - 1, so SIGINT (2) tests mask 0x2; signal must be at least 1.
  return ((r.ignoredSignals | r.blockedSignals) >> (signal - 1)) & 1u;
}

}  // namespace bb
