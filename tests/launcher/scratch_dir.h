#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

// A fresh directory under /tmp for one test, removed with everything in it
// afterwards (by the standard library, not by the code under test).
namespace launcher_test {

class ScratchDir {
 public:
  ScratchDir() {
    char name[] = "/tmp/launcher_test.XXXXXX";
    path_ = ::mkdtemp(name);
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace launcher_test
