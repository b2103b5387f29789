#include "launcher/descriptors.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "tests/support/child.h"

namespace {

using support::ExitedWith;
using support::RunInChild;

constexpr rlim_t kHugeLimit = rlim_t{1} << 20;
constexpr int kKeep[] = {0, 1, 2};

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

// In a child: raises RLIMIT_NOFILE as far as 2^20 (up to the hard limit),
// opens descriptors 5, 4000 and the highest number allowed, sets the soft
// limit to `softAtClose` (0: leaves it), closes down to 0, 1 and 2 and checks
// every number. Exit code 0: only 0, 1 and 2 are left.
int CloseAndCheck(rlim_t softAtClose) {
  rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 10;
  limit.rlim_cur = limit.rlim_max < kHugeLimit ? limit.rlim_max : kHugeLimit;
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 10;
  const int high = static_cast<int>(limit.rlim_cur) - 1;
  for (int fd : {5, 4000, high}) {
    if (dup2(0, fd) != fd) return 11;
  }
  if (softAtClose != 0) {
    limit.rlim_cur = softAtClose;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 10;
  }
  CloseAllFdsExcept(kKeep, 3);
  for (int fd = 0; fd <= 2; ++fd) {
    if (!IsOpen(fd)) return 12;
  }
  for (int fd = 3; fd <= high; ++fd) {
    if (IsOpen(fd)) return 13;
  }
  return 0;
}

TEST(CloseAllFdsExceptTest, LeavesOnlyTheKeepListUnderAHugeLimit) {
  const auto result = RunInChild([] { return CloseAndCheck(0); });
  EXPECT_TRUE(ExitedWith(result, 0)) << "status " << result.status;
}

// Without /proc the open descriptors cannot be listed: those above the soft
// limit (here lowered below them) must be closed all the same.
TEST(CloseAllFdsExceptTest, LeavesOnlyTheKeepListWithoutProc) {
  if (geteuid() != 0) GTEST_SKIP() << "hiding /proc in a mount namespace needs root";
  const auto result = RunInChild([] {
    if (unshare(CLONE_NEWNS) != 0) return 77;
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
    if (mount("none", "/proc", "tmpfs", 0, nullptr) != 0) return 77;
    if (access("/proc/self/fd", F_OK) == 0) return 20;
    return CloseAndCheck(1024);
  });
  if (ExitedWith(result, 77)) GTEST_SKIP() << "cannot hide /proc in a mount namespace here";
  EXPECT_TRUE(ExitedWith(result, 0)) << "status " << result.status;
}

TEST(CloseAllFdsExceptTest, KeepsWhateverTheListNames) {
  const auto result = RunInChild([] {
    for (int fd : {7, 9, 11}) {
      if (dup2(0, fd) != fd) return 10;
    }
    const int keep[] = {9, 1, 0};
    CloseAllFdsExcept(keep, 3);
    if (!IsOpen(0) || !IsOpen(1) || !IsOpen(9)) return 11;
    if (IsOpen(2) || IsOpen(7) || IsOpen(11)) return 12;
    return 0;
  });
  EXPECT_TRUE(ExitedWith(result, 0)) << "status " << result.status;
}

TEST(OpenMissingStandardFdsTest, PutsDevNullOnTheClosedOnes) {
  const auto result = RunInChild([] {
    struct stat devNull;
    if (stat("/dev/null", &devNull) != 0) return 10;
    const int saved = dup(1);
    close(0);
    close(2);
    OpenMissingStandardFds();
    for (int fd : {0, 2}) {
      struct stat st;
      if (fstat(fd, &st) != 0 || st.st_rdev != devNull.st_rdev) return 11;
      if ((fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDWR) return 12;
    }
    struct stat out, kept;
    if (fstat(1, &out) != 0 || fstat(saved, &kept) != 0 || out.st_ino != kept.st_ino) return 13;
    return 0;
  });
  EXPECT_TRUE(ExitedWith(result, 0)) << "status " << result.status;
}

}  // namespace
