// bench_decode <stream>: LZMADecodeData from memory into standard output,
// the way the launcher decodes its payload into the pipe to tar.
#include <cstdio>
#include <cstdlib>

#include "bench/read_whole_file.h"
#include "extraction/decode.h"

int main(int argc, char* argv[]) {
  int32_t size = 0;
  unsigned char* data = argc == 2 ? ReadWholeFile(argv[1], &size) : nullptr;
  if (data == nullptr) {
    std::fprintf(stderr, "usage: bench_decode <readable LZMA-alone file>\n");
    return 2;
  }
  char errorText[kErrorTextSize] = {};
  const int result = LZMADecodeData(data, size, errorText, 1);
  if (result != 0) std::fprintf(stderr, "decoding failed:%s\n", errorText);
  std::free(data);
  return result;
}
