#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "extraction/decode.h"
#include "launcher/cleanup.h"
#include "launcher/descriptors.h"
#include "launcher/extraction_child.h"
#include "launcher/failure.h"
#include "launcher/install_child.h"
#include "launcher/interrupt.h"
#include "launcher/mkdtemp.h"
#include "launcher/options.h"
#include "launcher/temp_dir.h"
#include "messages/catalogue.h"
#include "messages/selection.h"
#include "payload/payload_bounds.h"

namespace {

void ReportStartDirFallback(const char* base) {
  fprintf(stderr, "%s\n", ST_ER_UL01);
  fprintf(stderr, ST_LZMA_WARN01, base);
  fprintf(stderr, "\n\n");
}

int ScriptStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

// The run after an accepted command line: the preparation, the extraction and
// the install stage. Every return after a registration runs its exit handler.
int Run(int argc, char* argv[]) {
  SetUpLauncherSignals();

  const char* base = ChooseBaseDir();
  if (!RecordStartDir(base)) ReportStartDirFallback(base);
  const std::size_t pathSize = TempDirPathSize(base);
  g_TempDir = static_cast<char*>(malloc(pathSize));
  if (g_TempDir == nullptr) {
    PrintFailure(ST_LZMA_ERR01);
    return 1;
  }
  (void)atexit(FreeTempDirPath);
  FormTempDirPath(g_TempDir, pathSize, base);
  if (launcher::mkdtemp(g_TempDir) == nullptr) {
    PrintFailure(ST_LZMA_ERR02);
    return 1;
  }
  (void)atexit(CleanupTempDir);

  if (chdir(g_TempDir) != 0) return 1;
  int pipeFds[2];
  if (pipe(pipeFds) == -1) return 1;
  printf("\n%s\n\n", ST_LZMA_INFO01);
  // The notice must come before the script's output when stdout is a pipe
  // or a file, and must not be written a second time by a child.
  (void)fflush(stdout);
  const pid_t extraction = fork();
  if (extraction < 0) return 1;
  if (extraction == 0) RunExtractionChild(pipeFds[0], pipeFds[1]);
  (void)close(pipeFds[0]);

  char errorText[kErrorTextSize];
  memset(errorText, 0, sizeof errorText);
  BeginExtractionInterrupts(extraction);
  const int decoded =
      LZMADecodeData(c_start, static_cast<int32_t>(c_end - c_start), errorText, pipeFds[1]);
  (void)close(pipeFds[1]);
  AwaitChildEnd(extraction);
  const int interrupted = EndExtractionInterrupts();
  int tarStatus = 0;
  const bool tarDone = waitpid(extraction, &tarStatus, 0) == extraction && WIFEXITED(tarStatus) &&
                       WEXITSTATUS(tarStatus) == 0;
  if (interrupted) catch_int(SIGINT);
  if (decoded != 0) {
    // The decoder's own text tells the user why the payload did not unpack.
    if (errorText[0] != '\0') PrintFailure(errorText);
    return 1;
  }
  // A tar that failed or was killed leaves a partial tree: no script runs on it.
  if (!tarDone) return 1;

  // No failure of the install stage ends the run as a success: a failed
  // allocation or fork gives 1, and the run ends with the script's own status
  // (128 + N when signal N killed it, 1 when it could not be executed).
  char* scriptPath = MakeScriptPath();
  if (scriptPath == nullptr) {
    PrintFailure(ST_LZMA_ERR01);
    return 1;
  }
  argv[0] = scriptPath;
  if (!MakeInstallArgv(argc, argv)) {
    PrintFailure(ST_LZMA_ERR01);
    return 1;
  }
  (void)atexit(FreeInstallArgv);
  TakePendingInterrupt();
  const pid_t install = fork();
  if (install == 0) RunInstallChild(scriptPath);
  free(scriptPath);
  if (install < 0) return 1;
  int status = 0;
  AllowInterrupts();
  const pid_t waited = waitpid(install, &status, 0);
  BlockInterrupts();
  if (waited == -1) return 1;
  return ScriptStatus(status);
}

}  // namespace

int main(int argc, char* argv[]) {
  OpenMissingStandardFds();
  replace();
  switch (ExamineOptions(argc, argv)) {
    case OptionVerdict::kHelp:
      ShowUsage(0);
      return 0;
    case OptionVerdict::kRejected:
      ShowUsage(1);
      return 1;
    case OptionVerdict::kRun:
      break;
  }
  return Run(argc, argv);
}
