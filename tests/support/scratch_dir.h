#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace support {

// A fresh directory /tmp/<prefix>.XXXXXX of mode 0755, so that a test that
// drops its privileges can still reach it. It is removed with everything in
// it at the end, by the standard library rather than by the code under test,
// directories that a test left at mode 000 included.
class ScratchDir {
 public:
  explicit ScratchDir(std::string_view prefix = "test");
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const;
  // A new directory below it (parents included); its absolute path.
  std::string Dir(std::string_view relative, mode_t mode = 0755) const;

 private:
  std::string path_;
};

// One scratch directory for the whole test process, removed at its exit.
const std::string& SharedScratchDir();

}  // namespace support
