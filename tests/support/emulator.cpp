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

ChildResult RunTargetProgram(const std::string& path, const std::vector<std::string>& args,
                             const std::vector<std::string>& env) {
  const std::vector<std::string>& emulator = EmulatorWords();
  if (emulator.empty() || args.empty()) return RunProgram(path, args, env);
  std::vector<std::string> words = emulator;
  words.insert(words.end(), {"-0", args.front(), path});
  words.insert(words.end(), args.begin() + 1, args.end());
  return RunProgram(emulator.front(), words, env);
}

}  // namespace support
