#include "launcher/install.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "launcher/failure.h"
#include "launcher/install_argv.h"
#include "launcher/install_child.h"
#include "launcher/interrupt.h"
#include "launcher/temp_dir.h"
#include "messages/catalogue.h"

namespace {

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

  // A SIGINT that came during the build of the vector ends the run before a
  // script starts that the cleanup would not wait for.
  TakePendingInterrupt();
  const pid_t install = fork();
  if (install == 0) RunInstallChild(scriptPath, g_InstallArgv);
  free(scriptPath);
  if (install < 0) return 1;

  // The launcher holds no lock while it waits, so an interrupt may end the
  // run there; the script is not waited for then.
  int status = 0;
  AllowInterrupts();
  const pid_t waited = waitpid(install, &status, 0);
  BlockInterrupts();
  if (waited == -1) return 1;
  return ScriptStatus(status);
}
