#include "tests/support/emulator.h"

#include "tests/support/shell.h"

namespace support {

const std::vector<std::string>& EmulatorWords() {
  static const std::vector<std::string> words = {TEST_EMULATOR};
  return words;
}

std::string EmulatorCommand() {
  std::string command;
  for (const std::string& word : EmulatorWords()) command += ShellQuoted(word) + " ";
  return command;
}

}  // namespace support
