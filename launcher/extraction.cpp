#include "launcher/extraction.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "extraction/decode.h"
#include "launcher/descriptors.h"
#include "launcher/extraction_child.h"
#include "launcher/extraction_guard.h"
#include "launcher/failure.h"
#include "launcher/interrupt.h"
#include "messages/catalogue.h"
#include "payload/payload_bounds.h"

namespace {

// Waits until `tar` has ended without reaping it, so that its process id stays
// taken while the guard may still signal it.
void AwaitEnd(pid_t tar) {
  siginfo_t info;
  while (waitid(P_PID, static_cast<id_t>(tar), &info, WEXITED | WNOWAIT) == -1 && errno == EINTR) {
  }
}

// Reaps `tar`; true when it exited with status 0. A tar that failed or was
// killed leaves a partial tree, on which no script may run.
bool TarSucceeded(pid_t tar) {
  int status = 0;
  return waitpid(tar, &status, 0) == tar && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int32_t PayloadLength() { return static_cast<int32_t>(c_end - c_start); }

}  // namespace

bool ExtractPayload() {
  int pipeFds[2];
  if (OpenPipe(pipeFds) == -1) return false;
  printf("\n%s\n\n", ST_LZMA_INFO01);
  // The notice must come before the script's output when stdout is a pipe
  // or a file, and must not be written a second time by a child.
  (void)fflush(stdout);
  const pid_t tar = fork();
  if (tar < 0) return false;
  if (tar == 0) RunExtractionChild(pipeFds[0], pipeFds[1]);
  (void)close(pipeFds[0]);

  char errorText[kErrorTextSize] = {};
  GuardExtraction(tar);
  const int decoded = LZMADecodeData(c_start, PayloadLength(), errorText, pipeFds[1]);
  (void)close(pipeFds[1]);
  AwaitEnd(tar);
  const int interrupted = EndExtractionGuard();
  const bool unpacked = TarSucceeded(tar);
  if (interrupted) ExitInterrupted();

  // The decoder's text is the one line when there is one; a decoder that
  // failed without a text leaves tar's failure to be told.
  if (decoded != 0 && errorText[0] != '\0') {
    PrintDecoderFailure(errorText);
  } else if (!unpacked) {
    PrintFailure(ST_ER_INSTALLING01);
  }
  return decoded == 0 && unpacked;
}
