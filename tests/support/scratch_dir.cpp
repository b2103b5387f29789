/*
 * Creates temporary directories whose lifetime follows a ScratchDir object, and one shared
 * instance built on first use and destroyed at normal process exit.
 */
#include "tests/support/scratch_dir.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace support {

ScratchDir::ScratchDir(std::string_view prefix) {
  std::string pattern = "/tmp/" + std::string(prefix) + ".XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  // mkdtemp creates the directory with mode 0700, which would shut out other users.
  chmod(pattern.c_str(), 0755);
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // Tests leave directories of mode 000 behind on purpose; open them first.
  std::error_code ec;
  chmod(path_.c_str(), 0700);
  for (auto it = fs::recursive_directory_iterator(
           path_, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // The iterator enters a directory only on the next increment, so opening it here comes in time
    // for its contents to be visited.
    if (it->is_directory(ec) && !it->is_symlink(ec)) chmod(it->path().c_str(), 0700);
  }
  fs::remove_all(path_, ec);
}

std::string ScratchDir::operator/(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

std::string ScratchDir::Dir(std::string_view relative, mode_t mode) const {
  const std::string path = *this / relative;
  fs::create_directories(path);
  // Sets the exact mode despite the umask, on the last directory only; created parents keep the
  // default.
  chmod(path.c_str(), mode);
  return path;
}

const std::string& SharedScratchDir() {
  static const ScratchDir dir("shared");
  return dir.path();
}

}  // namespace support
