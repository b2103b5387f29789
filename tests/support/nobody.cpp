/*
 * Lets tests that depend on permission bits run under root, by finding out whether those bits bind
 * the process, handing over files and switching user.
 */
#include "tests/support/nobody.h"

#include <fcntl.h>
#include <grp.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace support {

bool OverridesPermissions() {
  static const bool overrides = [] {
    const ScratchDir probe("powers");
    const int fd = open(probe.Dir("closed", 0).c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) (void)close(fd);
    return fd >= 0;
  }();
  return overrides;
}

bool GiveToUnprivileged(const std::string& path) {
  if (geteuid() != 0) return true;
  bool given = lchown(path.c_str(), kNobody, kNobody) == 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(path, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // lchown stands before && so that entries after a failed one are still attempted.
    given = lchown(it->path().c_str(), kNobody, kNobody) == 0 && given;
  }
  return given && !ec;
}

bool DropToUnprivileged() {
  if (geteuid() != 0) return true;
  // The user id goes last: once it is given up, the process may no longer change its groups.
  return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

}  // namespace support
