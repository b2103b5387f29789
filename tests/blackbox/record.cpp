#include "tests/blackbox/record.h"

#include <sstream>

#include "tests/blackbox/scratch.h"

namespace bb {

std::vector<std::string> split_nul(const std::string& s) {
  std::vector<std::string> parts;
  size_t from = 0;
  while (from < s.size()) {
    size_t end = s.find('\0', from);
    if (end == std::string::npos) end = s.size();
    parts.push_back(s.substr(from, end - from));
    from = end + 1;
  }
  return parts;
}

Record read_record(const std::string& dir) {
  Record r;
  r.started = exists(dir + "/cmdline");
  if (!r.started) return r;
  r.cmdline = split_nul(read_file(dir + "/cmdline"));
  r.environ = split_nul(read_file(dir + "/environ"));
  r.cwd = read_file(dir + "/cwd");
  if (!r.cwd.empty() && r.cwd.back() == '\n') r.cwd.pop_back();
  r.mode = read_file(dir + "/mode");
  if (!r.mode.empty() && r.mode.back() == '\n') r.mode.pop_back();
  std::istringstream fds(read_file(dir + "/fds"));
  int fd = 0;
  std::string target;
  while (fds >> fd && std::getline(fds >> std::ws, target)) r.fds[fd] = target;
  std::istringstream sig(read_file(dir + "/signals"));
  std::string label, mask;
  while (sig >> label >> mask) {
    (label == "SigBlk:" ? r.blocked_signals : r.ignored_signals) = std::stoull(mask, nullptr, 16);
  }
  return r;
}

std::vector<int> stray_fds(const Record& r, const std::string& script_name) {
  std::vector<int> stray;
  for (const auto& [fd, target] : r.fds) {
    bool own_script =
        target.size() >= script_name.size() &&
        target.compare(target.size() - script_name.size(), script_name.size(), script_name) == 0;
    if (fd > 2 && !own_script) stray.push_back(fd);
  }
  return stray;
}

std::vector<int> fds_on(const Record& r, const std::string& target) {
  std::vector<int> on;
  for (const auto& [fd, t] : r.fds)
    if (t == target) on.push_back(fd);
  return on;
}

bool deaf_to(const Record& r, int signal) {
  return ((r.ignored_signals | r.blocked_signals) >> (signal - 1)) & 1u;
}

}  // namespace bb
