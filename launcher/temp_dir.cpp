#include "launcher/temp_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

char* g_TempDir = nullptr;
char g_StartDir[kStartDirSize];

const char* ChooseBaseDir() {
  const char* tmpdir = getenv("TMPDIR");
  struct stat st;
  if (tmpdir != nullptr && stat(tmpdir, &st) == 0 && (st.st_mode & S_IFMT) == S_IFDIR) {
    return tmpdir;
  }
  return "/tmp";
}

int RecordStartDir(const char* base) {
  if (getcwd(g_StartDir, sizeof g_StartDir) != nullptr) return 1;
  snprintf(g_StartDir, sizeof g_StartDir, "%s", base);
  return 0;
}

// A relative TMPDIR is anchored at the working directory, so that the path
// still names the tree from inside it and after the change back at exit. The
// directory is read again here rather than taken from g_StartDir: it may be
// too long for g_StartDir and still be known.
char* MakeTempDirPath(const char* base) {
  char anchor[PATH_MAX];
  const bool anchored = base[0] != '/' && getcwd(anchor, sizeof anchor) != nullptr;
  const char* prefix = anchored ? anchor : "";
  const char* separator = anchored ? "/" : "";
  const std::size_t size =
      strlen(prefix) + strlen(separator) + strlen(base) + sizeof kTempDirTemplate;
  char* path = static_cast<char*>(malloc(size));
  if (path != nullptr) snprintf(path, size, "%s%s%s%s", prefix, separator, base, kTempDirTemplate);
  return path;
}
