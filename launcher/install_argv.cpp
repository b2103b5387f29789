#include "launcher/install_argv.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

char** g_InstallArgv = nullptr;

namespace {

constexpr char kScriptSuffix[] = "/UlvekLumena/INSTALL";
constexpr char kLzmaPrefix[] = "--lzma=";

}  // namespace

char* MakeScriptPath(const char* tempDir) {
  const std::size_t size = strlen(tempDir) + sizeof kScriptSuffix;
  char* path = static_cast<char*>(calloc(size, 1));
  if (path != nullptr) snprintf(path, size, "%s%s", tempDir, kScriptSuffix);
  return path;
}

int MakeInstallArgv(const char* scriptPath, const char* startDir, int argc, char* const argv[]) {
  const std::size_t count = static_cast<std::size_t>(argc);
  g_InstallArgv = static_cast<char**>(calloc(count + 2, sizeof *g_InstallArgv));
  if (g_InstallArgv == nullptr) return 0;
  for (std::size_t j = 0; j < count; ++j) {
    const char* source = j == 0 ? scriptPath : argv[j];
    const std::size_t size = strlen(source) + 1;
    g_InstallArgv[j] = static_cast<char*>(calloc(size, 1));
    if (g_InstallArgv[j] == nullptr) return 0;
    memcpy(g_InstallArgv[j], source, size);
  }
  const std::size_t lzmaSize = strlen(startDir) + sizeof kLzmaPrefix;
  g_InstallArgv[count] = static_cast<char*>(calloc(lzmaSize, 1));
  if (g_InstallArgv[count] == nullptr) return 0;
  snprintf(g_InstallArgv[count], lzmaSize, "%s%s", kLzmaPrefix, startDir);
  g_InstallArgv[count + 1] = nullptr;
  return 1;
}

void FreeInstallArgv() {
  for (std::size_t j = 0; g_InstallArgv[j] != nullptr; ++j) {
    free(g_InstallArgv[j]);
    g_InstallArgv[j] = nullptr;
  }
  free(g_InstallArgv);
  g_InstallArgv = nullptr;
}
