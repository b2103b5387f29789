#pragma once

// The install stage: the unpacked script run with the user's arguments.

// Builds the script's path from g_TempDir and its argument vector from the
// launcher's own `argc` and `argv` and g_StartDir, runs the script and waits
// for it. Gives the script's status (128 + N when signal N killed it); 1
// when it could not be executed, after the installation-error line; 1 when
// the stage itself fails, after the failure message if there is one.
int InstallProduct(int argc, char* argv[]);
