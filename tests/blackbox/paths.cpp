/*
 * Path helpers for comparing trees and locations: text splitting at the last slash, plus a sorted
 * listing and link resolution that take filesystem errors as error codes.
 */
#include "tests/blackbox/paths.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace bb {

// Without a slash both return the whole path: in NameOf, npos + 1 wraps to 0.
std::string ParentOf(const std::string& path) { return path.substr(0, path.rfind('/')); }
std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::vector<std::string> ListTree(const std::string& dir) {
  std::vector<std::string> entries;
  std::error_code ec;
  // An error ends the walk early and leaves a shorter list.
  for (auto it =
           fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    entries.push_back(it->path().lexically_relative(dir).string());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::string RealPath(const std::string& path) {
  std::error_code ec;
  auto p = fs::canonical(path, ec);
  return ec ? path : p.string();
}

}  // namespace bb
