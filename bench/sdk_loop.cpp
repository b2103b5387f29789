// bench_sdk_loop <stream>: the LZMA SDK's decoder alone, from memory into
// standard output through a 4 MiB buffer: the floor for any driver over it.
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include <lzma/LzmaDec.h>

#include "payload/read_whole_file.h"

namespace {

constexpr size_t kOutSize = size_t{4} << 20;
constexpr size_t kHeaderSize = LZMA_PROPS_SIZE + 8;

void* Alloc(void*, size_t size) { return std::malloc(size); }
void Free(void*, void* address) { std::free(address); }
ISzAlloc g_alloc = {Alloc, Free};

bool WriteAll(const Byte* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(1, data, size);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  int32_t size = 0;
  unsigned char* data = argc == 2 ? ReadWholeFile(argv[1], &size) : nullptr;
  if (data == nullptr || size < static_cast<int32_t>(kHeaderSize)) {
    std::fprintf(stderr, "usage: bench_sdk_loop <readable LZMA-alone file>\n");
    return 2;
  }
  CLzmaDec state;
  LzmaDec_Construct(&state);
  if (LzmaDec_Allocate(&state, data, LZMA_PROPS_SIZE, &g_alloc) != SZ_OK) return 1;
  LzmaDec_Init(&state);
  auto* out = static_cast<Byte*>(std::malloc(kOutSize));
  const Byte* in = data + kHeaderSize;
  size_t inLeft = static_cast<size_t>(size) - kHeaderSize;
  int result = 1;
  for (;;) {
    SizeT inLength = inLeft;
    SizeT outLength = kOutSize;
    ELzmaStatus status;
    if (LzmaDec_DecodeToBuf(&state, out, &outLength, in, &inLength, LZMA_FINISH_ANY, &status) !=
        SZ_OK)
      break;
    in += inLength;
    inLeft -= inLength;
    if (!WriteAll(out, outLength)) break;
    if (status == LZMA_STATUS_FINISHED_WITH_MARK) {
      result = 0;
      break;
    }
    if (outLength == 0) break;
  }
  LzmaDec_Free(&state, &g_alloc);
  std::free(out);
  std::free(data);
  return result;
}
