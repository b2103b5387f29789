#include "tests/blackbox/scratch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace bb {

Scratch::Scratch() {
  std::string templ = "/tmp/bb.XXXXXX";
  if (mkdtemp(templ.data()) == nullptr) std::abort();
  chmod(templ.c_str(), 0755);
  path_ = templ;
}

Scratch::~Scratch() {
  // Tests leave directories of mode 000 behind on purpose; open them first.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(
           path_, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec)) chmod(it->path().c_str(), 0700);
  }
  fs::remove_all(path_, ec);
}

std::string Scratch::dir(const std::string& relative, mode_t mode) const {
  std::string p = path_ + "/" + relative;
  fs::create_directories(p);
  chmod(p.c_str(), mode);
  return p;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

bool exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

std::string parent_of(const std::string& path) { return path.substr(0, path.rfind('/')); }
std::string name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::vector<std::string> list_tree(const std::string& dir) {
  std::vector<std::string> entries;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    entries.push_back(it->path().lexically_relative(dir).string());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

void give_to_nobody(const std::string& path) {
  std::error_code ec;
  lchown(path.c_str(), kNobody, kNobody);
  for (auto it = fs::recursive_directory_iterator(path, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    lchown(it->path().c_str(), kNobody, kNobody);
  }
}

std::string real_path(const std::string& path) {
  std::error_code ec;
  auto p = fs::canonical(path, ec);
  return ec ? path : p.string();
}

}  // namespace bb
