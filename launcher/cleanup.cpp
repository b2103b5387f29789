#include "launcher/cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "launcher/temp_dir.h"

void FreeTempDirPath() {
  free(g_TempDir);
  g_TempDir = nullptr;
}

void CleanupTempDir() {
  (void)chdir(g_StartDir);
  if (g_TempDir != nullptr) (void)RemoveTree(AT_FDCWD, g_TempDir);
}

int RemoveFile(int dirFd, const char* name) {
  if (name == nullptr || name[0] == '\0') return 0;
  return unlinkat(dirFd, name, 0) == -1 ? 0 : 1;
}

namespace {

// The mount a directory is on: its device, and the mount's own id where the
// kernel gives it (5.8 on), since a bind mount of a directory of the same
// file system has the same device.
struct Mount {
  dev_t device;
  uint64_t id;
  bool idKnown;
};

bool SameMount(const Mount& a, const Mount& b) {
  return a.device == b.device && (!a.idKnown || !b.idKnown || a.id == b.id);
}

// The mount of the open directory `fd`; false when not even its device can
// be read.
bool MountOf(int fd, Mount& mount) {
  struct statx sx;
  if (statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &sx) == 0) {
    mount = {makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_mnt_id,
             (sx.stx_mask & STATX_MNT_ID) != 0};
    return true;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  mount = {st.st_dev, 0, false};
  return true;
}

// RemoveTree below the top directory, whose mount is `top` (null for the top
// itself). A script may leave a file system, or a bind mount of the
// machine's own directories, mounted inside the tree: the walk stays on the
// top's mount, as rm --one-file-system does, and leaves such a directory, and
// so the directories above it, as they are.
int RemoveTreeOn(int dirFd, const char* name, const Mount* top) {
  if (name == nullptr || name[0] == '\0') return 0;
  const int fd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd == -1) return 0;
  Mount own;
  if (!MountOf(fd, own) || (top != nullptr && !SameMount(own, *top))) {
    (void)close(fd);
    return 0;
  }
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    (void)close(fd);
    return 0;
  }
  while (const dirent* entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    struct stat st;
    if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
      (void)RemoveTreeOn(fd, entry->d_name, top != nullptr ? top : &own);
    } else {
      (void)RemoveFile(fd, entry->d_name);
    }
  }
  (void)closedir(dir);
  return unlinkat(dirFd, name, AT_REMOVEDIR) == 0 ? 1 : 0;
}

}  // namespace

// Each level works relative to the directory it holds open, never by path:
// a process still writing into the tree (the script goes on after an
// interrupt) may swap a directory for a link between fstatat and openat, and
// O_NOFOLLOW refuses the link rather than entering it. With no path built,
// depth meets no PATH_MAX either.
int RemoveTree(int dirFd, const char* name) { return RemoveTreeOn(dirFd, name, nullptr); }
