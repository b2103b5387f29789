#include "launcher/mkdtemp.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace launcher {

namespace {

constexpr std::size_t kNameLength = 6;
// The largest multiple of the alphabet's size that fits in a byte: bytes at
// or above it are dropped so that every character is equally likely.
constexpr unsigned kUnbiasedLimit = 256 / kTempNameAlphabet.size() * kTempNameAlphabet.size();

// Reads up to `size` bytes from the kernel's random source into `bytes`.
// Kernels before 3.17 have no getrandom (ENOSYS), and seccomp sandboxes
// commonly refuse it (EPERM): /dev/urandom gives the same bytes there. Gives
// how many bytes were read, 0 when none could be had.
std::size_t RandomBytes(unsigned char* bytes, std::size_t size) {
  ssize_t got;
  do {
    got = getrandom(bytes, size, 0);
  } while (got < 0 && errno == EINTR);
  if (got < 0 && (errno == ENOSYS || errno == EPERM)) {
    int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    do {
      got = read(fd, bytes, size);
    } while (got < 0 && errno == EINTR);
    (void)close(fd);
  }
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

// Fills `name` from the kernel's random source: a name that another local
// user could predict (from the process id and the time) invites squatting.
// Gives 0 when no random bytes can be had.
int DrawName(char (&name)[kNameLength]) {
  std::size_t drawn = 0;
  while (drawn < kNameLength) {
    unsigned char bytes[32];
    std::size_t got = RandomBytes(bytes, sizeof bytes);
    if (got == 0) return 0;
    for (std::size_t i = 0; i < got && drawn < kNameLength; ++i) {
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
