#pragma once

#include <string>
#include <vector>

// How this machine starts a program built for the target: directly, or
// through the emulator the toolchain names (qemu-user), whose words come
// before the program's path.

namespace support {

// The emulator's words (program first); empty when the target runs natively.
const std::vector<std::string>& EmulatorWords();

// The same words shell-quoted, each followed by a space; "" when native.
std::string EmulatorCommand();

}  // namespace support
