#include "launcher/descriptors.h"
#include "launcher/extraction.h"
#include "launcher/install.h"
#include "launcher/interrupt.h"
#include "launcher/options.h"
#include "launcher/private_dir.h"
#include "messages/selection.h"

// Every return after a stage has registered an exit handler runs it, so each
// way out of the run removes what the run made.
int main(int argc, char* argv[]) {
  OpenMissingStandardFds();
  IgnoreWriteSignals();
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

  SetUpLauncherSignals();
  if (!EnterPrivateDir()) return 1;
  if (!ExtractPayload()) return 1;
  return InstallProduct(argc, argv);
}
