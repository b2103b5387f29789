#pragma once

// Exit handler: frees g_TempDir and sets it to null.
void FreeTempDirPath();

// Exit handler: changes back to g_StartDir (a failure is not reported), then
// removes the tree at g_TempDir when it is not null.
void CleanupTempDir();

// Removes the directory `name`, resolved against the open directory `dirFd`
// (AT_FDCWD: the working directory; a path is then accepted), and everything
// below it, depth-first. Nothing below it is reached by path: the walk holds
// one open directory per level and never follows a link, not even `name`
// itself when it is one. It does not enter a directory on another mount than
// `name`'s: that directory stays, and so do the directories above it. Gives
// 1 when the directory itself was removed, else 0 (null or empty name, not an
// openable directory, or something in it stayed). Prints nothing. Callers
// ignore the result or test it.
int RemoveTree(int dirFd, const char* name);

// Unlinks `name` in the open directory `dirFd` (AT_FDCWD: the working
// directory). Gives 1 when it was unlinked, 0 for a null or empty name or a
// refused unlink. Prints nothing.
int RemoveFile(int dirFd, const char* name);
