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

// RunProgram for a program built for the target: through the emulator, which
// hands the program `args` with its own argument 0, when there is one.
ChildResult RunTargetProgram(const std::string& path, const std::vector<std::string>& args,
                             const std::vector<std::string>& env);

}  // namespace support
