#include "launcher/install.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "launcher/descriptors.h"
#include "launcher/failure.h"
#include "launcher/install_argv.h"
#include "launcher/install_child.h"
#include "launcher/interrupt.h"
#include "launcher/temp_dir.h"
#include "messages/catalogue.h"

namespace {

// Reads the install child's report: end of file when the exec closed the
// pipe, the exec's errno when it failed. True when the script started, and
// when the report cannot be read, as nothing then says otherwise.
bool ScriptStarted(int reportFd) {
  int error = 0;
  ssize_t got;
  do {
    got = read(reportFd, &error, sizeof error);
  } while (got == -1 && errno == EINTR);
  return got != static_cast<ssize_t>(sizeof error);
}

int ScriptStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

}  // namespace

int InstallProduct(int argc, char* argv[]) {
  char* scriptPath = MakeScriptPath(g_TempDir);
  if (scriptPath == nullptr || !MakeInstallArgv(scriptPath, g_StartDir, argc, argv)) {
    free(scriptPath);
    PrintFailure(ST_LZMA_ERR01);
    return 1;
  }
  (void)atexit(FreeInstallArgv);

  // A script that cannot be executed must be told from one that runs and
  // exits 1: the child reports a failed exec through this pipe.
  int report[2];
  if (OpenPipe(report) == -1) {
    free(scriptPath);
    return 1;
  }
  // A SIGINT that came during the build of the vector ends the run before a
  // script starts that the cleanup would not wait for.
  TakePendingInterrupt();
  const pid_t install = fork();
  if (install == 0) RunInstallChild(scriptPath, g_InstallArgv, report[1]);
  free(scriptPath);
  (void)close(report[1]);
  if (install < 0) return 1;

  // The launcher holds no lock while it reads the report and waits, so an
  // interrupt may end the run there; the script is not waited for then.
  int status = 0;
  AllowInterrupts();
  const bool started = ScriptStarted(report[0]);
  const pid_t waited = waitpid(install, &status, 0);
  BlockInterrupts();
  (void)close(report[0]);
  if (!started) {
    PrintFailure(ST_ER_INSTALLING01);
    return 1;
  }
  if (waited == -1) return 1;
  return ScriptStatus(status);
}
