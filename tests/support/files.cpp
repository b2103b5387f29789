#include "tests/support/files.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace support {

std::string ReadFile(const std::string& path) {
  // Through a stream buffer, which turns a read error (a directory) into "".
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace support
