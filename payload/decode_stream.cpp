// payload_decoder <stream>: LZMADecodeData from memory into standard output,
// the way the launcher decodes its payload into the pipe to tar. The build
// runs it on the build machine to check and list a payload before embedding
// it; the benchmark times it.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "extraction/decode.h"
#include "payload/read_whole_file.h"

int main(int argc, char* argv[]) {
  int32_t size = 0;
  unsigned char* data = argc == 2 ? ReadWholeFile(argv[1], &size) : nullptr;
  if (data == nullptr) {
    std::fprintf(stderr, "usage: payload_decoder <readable LZMA-alone file>\n");
    return 2;
  }
  // A reader that stops early shows as the decoder's write failure, not as
  // this program killed.
  (void)std::signal(SIGPIPE, SIG_IGN);
  char errorText[kErrorTextSize] = {};
  const int result = LZMADecodeData(data, size, errorText, 1);
  // On failure, one line that says why: the decoder's own text, the one the
  // launcher prints; without one, the only failure the decoder leaves unsaid.
  if (result != 0)
    std::fprintf(
        stderr, "%s\n",
        errorText[0] != '\0' ? errorText : "the stream ends before the size stored in its header");
  std::free(data);
  return result;
}
