#pragma once

// Clean-up at exit: the exit handlers that release the temporary path and
// remove the temporary tree, and the depth-first removal they use.

// Exit handler: frees g_TempDir and sets it to null.
void FreeTempDirPath();

// Exit handler: changes back to g_StartDir (a failure is not reported), then
// removes the tree at g_TempDir when it is not null.
void CleanupTempDir();

// Removes the directory at `path` and everything below it, depth-first,
// never following a link. Gives 1 when the directory itself was removed,
// else 0 (null or empty path, not openable, or something in it stayed). A
// child path that cannot be allocated is reported on standard error and its
// entry stays; nothing else is printed. Callers ignore the result or test it.
int RemoveTree(const char* path);

// Unlinks `path`. Gives 1 when it was unlinked, 0 for a null or empty path or
// a refused unlink. Prints nothing.
int RemoveFile(const char* path);
