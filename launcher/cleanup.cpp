#include "launcher/cleanup.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launcher/failure.h"
#include "launcher/temp_dir.h"
#include "messages/catalogue.h"

void FreeTempDirPath() {
  free(g_TempDir);
  g_TempDir = nullptr;
}

void CleanupTempDir() {
  (void)chdir(g_StartDir);
  if (g_TempDir != nullptr) (void)RemoveTree(g_TempDir);
}

int RemoveFile(const char* path) {
  if (path == nullptr || path[0] == '\0') return 0;
  return unlink(path) == -1 ? 0 : 1;
}

int RemoveTree(const char* path) {
  if (path == nullptr || path[0] == '\0') return 0;
  DIR* dir = opendir(path);
  if (dir == nullptr) return 0;
  const std::size_t pathLength = strlen(path);
  while (const dirent* entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    const std::size_t size = pathLength + strlen(entry->d_name) + 2;
    char* child = static_cast<char*>(malloc(size));
    if (child == nullptr) {
      PrintFailure(ST_LZMA_ERR01);
      continue;
    }
    snprintf(child, size, "%s/%s", path, entry->d_name);
    struct stat st;
    if (lstat(child, &st) == 0 && S_ISDIR(st.st_mode)) {
      (void)RemoveTree(child);
    } else {
      (void)RemoveFile(child);
    }
    free(child);
  }
  (void)closedir(dir);
  return rmdir(path) == 0 ? 1 : 0;
}
