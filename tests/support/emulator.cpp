/*
 * Builds the command line that starts a target program, from the word list TEST_EMULATOR fixed at
 * compile time. An empty list passes path, arguments and environment through unchanged.
 */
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

TargetCommand TargetCommandFor(const std::string& path, const std::vector<std::string>& args,
                               const std::vector<std::string>& env) {
  const std::vector<std::string>& emulator = EmulatorWords();
  if (emulator.empty()) return {path, args, env};
  TargetCommand command{emulator.front(), emulator, {env.rbegin(), env.rend()}};
  // With emulator words {qemu}, path /b/p and args {p, -x}, argv becomes qemu -0 p /b/p -x. Empty
  // args leave out -0, and the same check keeps begin() + 1 below from stepping past the end.
  if (!args.empty()) command.argv.insert(command.argv.end(), {"-0", args.front()});
  command.argv.push_back(path);
  if (!args.empty()) command.argv.insert(command.argv.end(), args.begin() + 1, args.end());
  return command;
}

ChildResult RunTargetProgram(const std::string& path, const std::vector<std::string>& args,
                             const std::vector<std::string>& env) {
  const TargetCommand command = TargetCommandFor(path, args, env);
  return RunProgram(command.program, command.argv, command.env);
}

}  // namespace support
