#pragma once

#include <string>
#include <string_view>

namespace support {

// The whole file, or "" when it cannot be read.
std::string ReadFile(const std::string& path);
// Creates or truncates the file and writes the bytes to it.
void WriteFile(const std::string& path, std::string_view bytes);
// Whether the path names an entry, without following a last link.
bool Exists(const std::string& path);

}  // namespace support
