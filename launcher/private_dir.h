#pragma once

// The directory stage: the private temporary directory the payload unpacks
// into.

// Records the start directory (with a warning when it cannot be determined),
// makes the private directory under the chosen base, registers its removal
// and makes it the working directory. Gives 1 on success; 0 on a failure,
// after the failure message if there is one.
int EnterPrivateDir();
