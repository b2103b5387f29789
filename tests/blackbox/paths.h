#pragma once
// Paths and trees as the tests look at them.
#include <string>
#include <vector>

namespace bb {

// What comes before the last '/' of path, and what comes after it.
std::string ParentOf(const std::string& path);
std::string NameOf(const std::string& path);
// Every entry below dir, as paths relative to it, sorted; links not followed,
// directories that cannot be read not entered.
std::vector<std::string> ListTree(const std::string& dir);
// The path with every link resolved, or the path itself if it cannot be.
std::string RealPath(const std::string& path);

}  // namespace bb
