#pragma once

// The install-script child: the unpacked script with its argument vector.

// The install script's argument vector (argc + 2 entries, each string a heap
// copy); null until MakeInstallArgv allocates it.
extern char** g_InstallArgv;

// The script path, g_TempDir followed by "/UlvekLumena/INSTALL", in a heap
// string of exactly its size; null when it cannot be allocated. The caller
// owns it.
char* MakeScriptPath();

// Fills g_InstallArgv from the launcher's own `argc` and `argv`: a copy of
// `scriptPath` in place of argument 0, copies of argv[1] to argv[argc - 1],
// then "--lzma=" followed by g_StartDir, then the null end (with argc 0 only
// the "--lzma=" entry). Gives 1 when the vector is complete; 0 at the first
// allocation that fails, leaving what was made until the process ends
// (FreeInstallArgv must not be registered then).
int MakeInstallArgv(const char* scriptPath, int argc, char* const argv[]);

// Exit handler: frees the strings of g_InstallArgv and the vector. Register
// it only once MakeInstallArgv has given 1.
void FreeInstallArgv();

// In the child of the second fork: closes every descriptor but 0, 1 and 2 and
// executes the script by its path; ends with _exit(1) when that fails.
[[noreturn]] void RunInstallChild(const char* scriptPath);
