#include "launcher/mkdtemp.h"

#include <sys/random.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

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
