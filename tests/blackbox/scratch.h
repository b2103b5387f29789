#pragma once
// A private directory per test, and small file-system helpers.
#include <sys/types.h>

#include <string>
#include <vector>

namespace bb {

// The unprivileged user the tests drop to.
inline constexpr uid_t kNobody = 65534;

// A fresh directory /tmp/bb.XXXXXX (mode 0755, so that a test that drops its
// privileges can still reach it), removed with everything in it at the end.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::string& path() const { return path_; }
  // A new directory below it (parents included); its absolute path.
  std::string dir(const std::string& relative, mode_t mode = 0755) const;

 private:
  std::string path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& content);
bool exists(const std::string& path);  // without following a last link
// What comes before the last '/' of path, and what comes after it.
std::string parent_of(const std::string& path);
std::string name_of(const std::string& path);
// Every entry below dir, as paths relative to it, sorted; links not followed.
std::vector<std::string> list_tree(const std::string& dir);
// Gives the subtree to kNobody.
void give_to_nobody(const std::string& path);
std::string real_path(const std::string& path);

}  // namespace bb
