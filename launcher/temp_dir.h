#pragma once

#include <cstddef>

// The private temporary directory: its path, the directory the user started
// in, and the template its name is made from.

// Heap path of the temporary directory; null until EnterPrivateDir allocates
// it and again after FreeTempDirPath.
extern char* g_TempDir;

inline constexpr std::size_t kStartDirSize = 1024;
// The directory the user started in, or the base when that could not be
// determined.
extern char g_StartDir[kStartDirSize];

inline constexpr char kTempDirTemplate[16] = "/orvanta.XXXXXX";

// The base of the temporary directory: TMPDIR when it names an existing
// directory (stat follows links), else "/tmp". Never null; the caller only
// reads it.
const char* ChooseBaseDir();

// Records the working directory in g_StartDir. Gives 1 on success; 0 when it
// cannot be determined, in which case g_StartDir holds as much of `base` as
// fits and the caller reports the warning and goes on.
int RecordStartDir(const char* base);

// The temporary path: `base` followed by kTempDirTemplate, in a heap string of
// exactly its size that the caller owns and frees. A relative base is first put
// under the working directory, unless that cannot be determined. Null when the
// string cannot be allocated.
char* MakeTempDirPath(const char* base);
