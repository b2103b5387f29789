#include "launcher/options.h"

#include <cstdio>
#include <cstring>

#include "messages/catalogue.h"

namespace {

// "-h", "--help" (help requests, compared whole) and "--install_path=" (the
// prefix of the value option); read by both the examination and ShowUsage.
constexpr const char* kOptionNames[] = {"-h", "--help", "--install_path="};

const char* const kHelpShort = kOptionNames[0];
const char* const kHelpLong = kOptionNames[1];
const char* const kInstallPathPrefix = kOptionNames[2];

}  // namespace

void ShowUsage(int rejected) {
  if (rejected) printf("\n%s", ST_ERR_INVALID_OPTION);
  printf("\n%s\n", ST_INFO_SUPPORTED_OPTION);
  printf("\t[%s<DIR>]: %s\n", kInstallPathPrefix, ST_INFO_INSTALL_PATH);
  printf("\t[%s | %s]: %s\n\n", kHelpShort, kHelpLong, ST_INFO_DISPLAY_HELP);
}

OptionVerdict ExamineOptions(int argc, char* const argv[]) {
  const std::size_t prefixLength = strlen(kInstallPathPrefix);
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    const char* arg = argv[i];
    if (strcmp(arg, kHelpShort) == 0 || strcmp(arg, kHelpLong) == 0) return OptionVerdict::kHelp;
    if (strlen(arg) > prefixLength && strncmp(arg, kInstallPathPrefix, prefixLength) == 0) continue;
    return OptionVerdict::kRejected;
  }
  return OptionVerdict::kRun;
}
