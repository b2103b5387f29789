#include "launcher/temp_dir.h"

#include <sys/random.h>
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

namespace launcher {

namespace {

constexpr std::size_t kNameLength = 6;
// The largest multiple of the alphabet's size that fits in a byte: bytes at
// or above it are dropped so that every character is equally likely.
constexpr unsigned kUnbiasedLimit = 256 / kTempNameAlphabet.size() * kTempNameAlphabet.size();

// Fills `name` from the kernel's random source: a name that another local
// user could predict (from the process id and the time) invites squatting.
// Gives 0 when no random bytes can be had.
int DrawName(char (&name)[kNameLength]) {
  std::size_t drawn = 0;
  while (drawn < kNameLength) {
    unsigned char bytes[32];
    ssize_t got = getrandom(bytes, sizeof bytes, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    for (ssize_t i = 0; i < got && drawn < kNameLength; ++i) {
      if (bytes[i] < kUnbiasedLimit)
        name[drawn++] = kTempNameAlphabet[bytes[i] % kTempNameAlphabet.size()];
    }
  }
  return 1;
}

}  // namespace

char* mkdtemp(char* path) {
  if (path == nullptr) return nullptr;
  std::size_t n = strlen(path);
  if (n <= kNameLength) return nullptr;
  char* suffix = path + n - kNameLength;
  if (strcmp(suffix, "XXXXXX") != 0) return nullptr;
  char name[kNameLength];
  if (!DrawName(name)) return nullptr;
  memcpy(suffix, name, kNameLength);
  if (mkdir(path, 0700) != 0) return nullptr;
  return path;
}

}  // namespace launcher
