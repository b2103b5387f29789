/*
 * Quotes words for sh and runs whole command lines, redirections included, under one time limit.
 */
#include "tests/support/shell.h"

#include <cstdlib>

namespace support {

std::string ShellQuoted(const std::string& word) {
  std::string quoted = "'";
  // Closes, escapes and reopens the quotes: it's becomes 'it'\''s'.
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

int RunBounded(const std::string& command) {
  return std::system(("timeout 120 sh -c " + ShellQuoted(command)).c_str());
}

}  // namespace support
