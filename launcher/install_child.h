#pragma once

// The install-script child: the unpacked script with its argument vector.

// In the child of the second fork: closes every descriptor but 0, 1, 2 and
// `reportFd`, the write end of a close-on-exec pipe, and executes the script
// by `scriptPath` with `argv` (null-terminated). When that fails, writes the
// exec's errno (an int) to `reportFd` and ends with _exit(1); a successful
// exec closes `reportFd` without a word.
[[noreturn]] void RunInstallChild(const char* scriptPath, char* const argv[], int reportFd);
