#include "launcher/descriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <search.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

// A launcher started with 0, 1 or 2 closed would start tar and the script
// without it, and hand its number to the next descriptor it opens.
void OpenMissingStandardFds() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) {
      (void)dup2(opened, fd);
      (void)close(opened);
    }
  }
}

// Standard descriptors closed at start stay free where no /dev/null can fill
// them (a minimal root), and pipe() then hands out their numbers: a read end
// of 0 would be closed by the extraction child after its dup2 onto 0, and a
// write end of 1 would take the notice.
int OpenPipe(int ends[2]) {
  if (pipe2(ends, O_CLOEXEC) == -1) return -1;
  for (int i = 0; i < 2; ++i) {
    if (ends[i] > 2) continue;
    const int moved = fcntl(ends[i], F_DUPFD_CLOEXEC, 3);
    const int savedErrno = errno;
    (void)close(ends[i]);
    ends[i] = moved;
    if (moved == -1) {
      (void)close(ends[1 - i]);
      errno = savedErrno;
      return -1;
    }
  }
  return 0;
}

namespace {

// lfind's comparator for descriptor numbers. lfind needs only equality: 0
// when the numbers are equal. Descriptor numbers are non-negative ints, so the
// difference cannot overflow.
int CompareFd(const void* a, const void* b) {
  return *static_cast<const int*>(a) - *static_cast<const int*>(b);
}

// Numbers tried one by one when the open descriptors cannot be listed.
constexpr int kFdScanCap = 65536;

// One past the highest open descriptor, from the kernel's list of them, not
// counting the list's own stream; -1 when the list cannot be read.
int OpenFdBound() {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  const int own = dirfd(dir);
  int bound = 0;
  while (const dirent* entry = readdir(dir)) {
    char* end = nullptr;
    const long fd = strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == own) continue;
    if (fd >= bound) bound = static_cast<int>(fd) + 1;
  }
  (void)closedir(dir);
  return bound;
}

// Without the list: the numbers below the soft limit (1024 when it cannot be
// read), at most kFdScanCap of them.
int LimitBound() {
  rlimit limit;
  const rlim_t soft = getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 1024;
  return soft > static_cast<rlim_t>(kFdScanCap) ? kFdScanCap : static_cast<int>(soft);
}

}  // namespace

// The closing loop is bounded by the open descriptors, not by RLIMIT_NOFILE:
// an unlimited or huge soft limit would make a loop over every number run
// without practical end. When they cannot be listed, whatever lies above the
// numbers tried is closed in one call, so nothing but the keep list reaches
// the exec.
void CloseAllFdsExcept(const int* keep, std::size_t count) {
  int bound = OpenFdBound();
  const bool listed = bound >= 0;
  if (!listed) bound = LimitBound();
  for (int fd = 0; fd < bound; ++fd) {
    std::size_t n = count;
    if (lfind(&fd, keep, &n, sizeof *keep, CompareFd) == nullptr) (void)close(fd);
  }
  if (!listed) (void)close_range(static_cast<unsigned>(bound), UINT_MAX, 0);
}
