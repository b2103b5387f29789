#pragma once

// The install-script child: the unpacked script with its argument vector.

// In the child of the second fork: closes every descriptor but 0, 1 and 2 and
// executes the script by `scriptPath` with `argv` (null-terminated); ends with
// _exit(1) when that fails.
[[noreturn]] void RunInstallChild(const char* scriptPath, char* const argv[]);
