#include "launcher/private_dir.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "launcher/cleanup.h"
#include "launcher/failure.h"
#include "launcher/mkdtemp.h"
#include "launcher/temp_dir.h"
#include "messages/catalogue.h"

namespace {

void ReportStartDirFallback(const char* base) {
  fprintf(stderr, "%s\n", ST_ER_UL01);
  fprintf(stderr, ST_LZMA_WARN01, base);
  fprintf(stderr, "\n\n");
}

}  // namespace

bool EnterPrivateDir() {
  const char* base = ChooseBaseDir();
  g_TempDir = MakeTempDirPath(base);
  if (g_TempDir == nullptr) {
    PrintFailure(ST_LZMA_ERR01);
    return false;
  }
  // Only once the path is allocated: when both fail, the allocation's
  // failure is the one reported.
  if (!RecordStartDir(base)) ReportStartDirFallback(base);
  (void)atexit(FreeTempDirPath);
  if (launcher::mkdtemp(g_TempDir) == nullptr) {
    PrintFailure(ST_LZMA_ERR02);
    return false;
  }
  // Registered only once the directory exists, so that the removal never
  // touches a directory the launcher did not make.
  (void)atexit(CleanupTempDir);
  return chdir(g_TempDir) == 0;
}
