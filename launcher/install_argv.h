#pragma once

// The install script's path and argument vector, built in the launcher before
// the second fork and freed at exit.

// The install script's argument vector (argc + 2 entries, each string a heap
// copy); null until MakeInstallArgv allocates it.
extern char** g_InstallArgv;

// The script path, `tempDir` followed by "/UlvekLumena/INSTALL", in a heap
// string of exactly its size; null when it cannot be allocated. The caller
// owns it.
char* MakeScriptPath(const char* tempDir);

// Fills g_InstallArgv from the launcher's own `argc` and `argv`: a copy of
// `scriptPath` in place of argument 0, copies of argv[1] to argv[argc - 1],
// then "--lzma=" followed by `startDir`, then the null end (with argc 0 only
// the "--lzma=" entry). Gives 1 when the vector is complete; 0 at the first
// allocation that fails, leaving what was made until the process ends
// (FreeInstallArgv must not be registered then).
int MakeInstallArgv(const char* scriptPath, const char* startDir, int argc, char* const argv[]);

// Exit handler: frees the strings of g_InstallArgv and the vector. Register
// it only once MakeInstallArgv has given 1.
void FreeInstallArgv();
