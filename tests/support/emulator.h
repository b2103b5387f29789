#pragma once

#include <string>
#include <vector>

#include "tests/support/child.h"

// How this machine starts a program built for the target: directly, or
// through the emulator the toolchain names (qemu-user), whose words come
// before the program's path.

namespace support {

// The emulator's words (program first); empty when the target runs natively.
const std::vector<std::string>& EmulatorWords();

// The same words shell-quoted, each followed by a space; "" when native.
std::string EmulatorCommand();

// How this machine starts the target program at `path` with `args`
// (argument 0 first) and `env`: the program itself, natively; otherwise the
// emulator, which takes argument 0 from its -0 option and hands its guest the
// environment in reverse order, so that `env` is given to it reversed.
struct TargetCommand {
  std::string program;  // what to execute
  std::vector<std::string> argv;
  std::vector<std::string> env;
};
TargetCommand TargetCommandFor(const std::string& path, const std::vector<std::string>& args,
                               const std::vector<std::string>& env);

// RunProgram for a program built for the target, started as TargetCommandFor
// says.
ChildResult RunTargetProgram(const std::string& path, const std::vector<std::string>& args,
                             const std::vector<std::string>& env);

}  // namespace support
