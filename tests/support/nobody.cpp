#include "tests/support/nobody.h"

#include <grp.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace support {

bool GiveToNobody(const std::string& path) {
  bool given = lchown(path.c_str(), kNobody, kNobody) == 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(path, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    given = lchown(it->path().c_str(), kNobody, kNobody) == 0 && given;
  }
  return given && !ec;
}

bool DropToNobody() {
  return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

}  // namespace support
