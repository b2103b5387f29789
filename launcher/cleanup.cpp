#include "launcher/cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Each level works relative to the directory it holds open, never by path:
// a process still writing into the tree (the script goes on after an
// interrupt) may swap a directory for a link between fstatat and openat, and
// O_NOFOLLOW refuses the link rather than entering it. With no path built,
// depth meets no PATH_MAX either.
int RemoveTree(int dirFd, const char* name) {
  if (name == nullptr || name[0] == '\0') return 0;
  const int fd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd == -1) return 0;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    (void)close(fd);
    return 0;
  }
  while (const dirent* entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    struct stat st;
    if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
      (void)RemoveTree(fd, entry->d_name);
    } else {
      (void)RemoveFile(fd, entry->d_name);
    }
  }
  (void)closedir(dir);
  return unlinkat(dirFd, name, AT_REMOVEDIR) == 0 ? 1 : 0;
}
