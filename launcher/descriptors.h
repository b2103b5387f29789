#pragma once

#include <cstddef>

// Descriptor housekeeping: the standard three at start, and closing down to
// a keep list in a child before its exec.

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// no later descriptor (a pipe end) takes one of their numbers: call it before
// the launcher opens anything. Nothing to examine: a descriptor that cannot
// be opened stays closed.
void OpenMissingStandardFds();

// Opens a pipe whose ends are both above 2 and close at any exec, so that
// only what a child moves onto 0, 1 or 2 passes on. Gives 0, or -1 with
// errno set and no descriptor left open.
int OpenPipe(int ends[2]);

// The extraction child's keep list: standard input, output and error.
inline constexpr int kStandardFds[] = {0, 1, 2};

// Closes every open descriptor whose number is not among the `count` numbers
// of `keep`. Nothing to examine; for a child right before its exec. The
// kept numbers are small ones (0, 1, 2 and the install child's report pipe,
// the lowest number free above 2): where the open descriptors cannot be
// listed, every number from 65536 on is closed.
void CloseAllFdsExcept(const int* keep, std::size_t count);
