#pragma once

// The directory stage: the private temporary directory the payload unpacks
// into.

// Allocates the private directory's path, records the start directory (with
// a warning when it cannot be determined), makes the private directory under
// the chosen base, registers its removal and makes it the working directory.
// Gives true on success; false on a failure, after the failure message if
// there is one.
bool EnterPrivateDir();
