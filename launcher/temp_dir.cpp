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

namespace {

// The working directory when it is too long for g_StartDir; empty otherwise.
// It only anchors a relative base: the warning and "--lzma=" still say the
// start directory is unknown.
char g_LongStartDir[PATH_MAX];

// A relative TMPDIR is anchored at the start directory, so that the path
// still names the tree from inside it and after the change back at exit.
// Null when the base is absolute or no absolute start directory is known.
const char* AnchorDir(const char* base) {
  if (base[0] == '/') return nullptr;
  if (g_StartDir[0] == '/') return g_StartDir;
  if (g_LongStartDir[0] == '/') return g_LongStartDir;
  return nullptr;
}

}  // namespace

int RecordStartDir(const char* base) {
  g_LongStartDir[0] = '\0';
  if (getcwd(g_StartDir, sizeof g_StartDir) != nullptr) return 1;
  if (errno == ERANGE && getcwd(g_LongStartDir, sizeof g_LongStartDir) == nullptr)
    g_LongStartDir[0] = '\0';
  snprintf(g_StartDir, sizeof g_StartDir, "%s", base);
  return 0;
}

std::size_t TempDirPathSize(const char* base) {
  std::size_t size = strlen(base) + sizeof kTempDirTemplate;
  if (const char* anchor = AnchorDir(base)) size += strlen(anchor) + 1;
  return size;
}

void FormTempDirPath(char* path, std::size_t size, const char* base) {
  if (const char* anchor = AnchorDir(base)) {
    snprintf(path, size, "%s/%s%s", anchor, base, kTempDirTemplate);
  } else {
    snprintf(path, size, "%s%s", base, kTempDirTemplate);
  }
}
