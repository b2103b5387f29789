#pragma once

#include <string>

namespace support {

// `word` in single quotes for sh.
std::string ShellQuoted(const std::string& word);

// Runs `command` through sh, killed after two minutes; returns its status as
// std::system gives it.
int RunBounded(const std::string& command);

}  // namespace support
