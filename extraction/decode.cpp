#include "extraction/decode.h"

#include <cstdlib>
#include <cstring>
#include <optional>

#include <lzma/LzmaDec.h>

#include "extraction/error_text.h"
#include "extraction/write_file.h"

unsigned char g_OutBuffer[kChunkSize];

namespace {

// Properties byte and dictionary size, then the uncompressed size.
constexpr int32_t kSizeFieldOffset = LZMA_PROPS_SIZE;
constexpr int32_t kSizeFieldBytes = 8;
constexpr int32_t kHeaderSize = kSizeFieldOffset + kSizeFieldBytes;

// The decoder's probabilities: a fixed part and one literal coder of 0x300
// entries per literal context, two bytes each. The fixed part is the SDK's
// LZMA_BASE_SIZE, private to LzmaDec.c; configure passes it in once it has
// seen the compiled copy define the same.
constexpr uint32_t kFixedProbs = LZMA_BASE_SIZE;
constexpr uint32_t kLiteralCoderProbs = 0x300;
static_assert(sizeof(CLzmaProb) == 2, "the decoder is built with two-byte probabilities");

uint32_t ProbsCount(const CLzmaProps& props) {
  return kFixedProbs + (kLiteralCoderProbs << (props.lc + props.lp));
}

// One decoder call for at most `request` bytes, with everything not yet
// consumed as its input. Returns 0 when the call produced the whole request
// or passed the end marker, else the SDK's data error code (1); on an error
// nothing of the call is to be used.
int DecodeChunk(CLzmaDec* state, const Byte* in, uint32_t inRemaining, uint32_t* consumed,
                Byte* out, uint32_t request, uint32_t* produced) {
  SizeT inLength = inRemaining;
  SizeT outLength = request;
  ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
  const SRes result =
      LzmaDec_DecodeToBuf(state, out, &outLength, in, &inLength, LZMA_FINISH_ANY, &status);
  *consumed = static_cast<uint32_t>(inLength);
  *produced = static_cast<uint32_t>(outLength);
  if (result != SZ_OK) return result;
  // The SDK reports input that runs out as a success that needs more input,
  // with what it could decode. All the input is always offered, so such a
  // call has met a cut stream: it fails now, and its part chunk is never
  // written. That holds for a request of 0 too (a bare header).
  const bool cut = status == LZMA_STATUS_NEEDS_MORE_INPUT ||
                   (outLength < request && status != LZMA_STATUS_FINISHED_WITH_MARK);
  return cut ? SZ_ERROR_DATA : SZ_OK;
}

// The stored size: the bytes still to produce, or none when all eight bytes
// are 0xFF and only the end marker ends the stream.
std::optional<uint64_t> StoredSize(const unsigned char* data) {
  uint64_t size = 0;
  for (int32_t i = kSizeFieldBytes - 1; i >= 0; --i) size = size << 8 | data[kSizeFieldOffset + i];
  if (size == UINT64_MAX) return std::nullopt;
  return size;
}

// The heap blocks of one call; no compressed copy for a bare header.
struct Blocks {
  CLzmaProb* probs;
  Byte* dictionary;
  Byte* compressed;
};

void FreeBlocks(const Blocks& blocks) {
  std::free(blocks.probs);
  std::free(blocks.dictionary);
  std::free(blocks.compressed);
}

// All three are allocated before any is tested; when one is missing, none
// stays allocated.
std::optional<Blocks> AllocateBlocks(const CLzmaProps& props, size_t compressedLength) {
  const Blocks blocks = {
      static_cast<CLzmaProb*>(std::malloc(ProbsCount(props) * sizeof(CLzmaProb))),
      static_cast<Byte*>(std::malloc(props.dicSize)),
      compressedLength != 0 ? static_cast<Byte*>(std::malloc(compressedLength)) : nullptr,
  };
  if (blocks.probs != nullptr && blocks.dictionary != nullptr &&
      (blocks.compressed != nullptr || compressedLength == 0))
    return blocks;
  FreeBlocks(blocks);
  return std::nullopt;
}

// Decodes chunk after chunk and writes each to `outFd` (none for 0) until
// `remaining` reaches 0 or, without a size, a pass produces nothing. Gives 0,
// or 1 after appending the failure's text if it has one.
int DecodeAndWrite(CLzmaDec* state, const Byte* input, uint32_t inputLeft,
                   std::optional<uint64_t> remaining, char* errorText, int outFd) {
  do {
    const uint32_t request =
        remaining && *remaining < kChunkSize ? static_cast<uint32_t>(*remaining) : kChunkSize;
    uint32_t consumed = 0;
    uint32_t produced = 0;
    const int code =
        DecodeChunk(state, input, inputLeft, &consumed, g_OutBuffer, request, &produced);
    if (code != 0) return PrintDecodingError(errorText, code);
    input += consumed;
    inputLeft -= consumed;
    if (outFd != 0 && MyWriteFileAndCheck(outFd, g_OutBuffer, produced) == 0)
      return PrintError(errorText, kCantWriteMessage);
    if (remaining) *remaining -= produced;
    // The decoder has passed the end marker: short of a given size, the
    // stream ended too soon.
    if (produced == 0) return remaining.value_or(0) != 0 ? 1 : 0;
  } while (!remaining || *remaining != 0);
  return 0;
}

}  // namespace

int LZMADecodeData(const unsigned char* data, int32_t length, char* errorText, int outFd) {
  if (length < kHeaderSize) return PrintError(errorText, kCantReadMessage);
  // Taken only after the length test: below it, length - 13 could overflow.
  const auto compressedLength = static_cast<uint32_t>(length - kHeaderSize);
  const std::optional<uint64_t> size = StoredSize(data);

  CLzmaDec state{};
  if (LzmaProps_Decode(&state.prop, data, LZMA_PROPS_SIZE) != SZ_OK)
    return PrintError(errorText, kIncorrectPropertiesMessage);
  const std::optional<Blocks> blocks = AllocateBlocks(state.prop, compressedLength);
  if (!blocks) return PrintError(errorText, kCantAllocateMessage);
  if (compressedLength != 0) std::memcpy(blocks->compressed, data + kHeaderSize, compressedLength);

  state.probs = blocks->probs;
  state.dic = blocks->dictionary;
  state.dicBufSize = state.prop.dicSize;
  LzmaDec_Init(&state);
  // A bare header has no copy; the decoder still gets a real address,
  // since it steps its input pointer even by 0 and null + 0 is undefined.
  static const Byte kNoInput = 0;
  const Byte* input = blocks->compressed != nullptr ? blocks->compressed : &kNoInput;
  const int result = DecodeAndWrite(&state, input, compressedLength, size, errorText, outFd);
  FreeBlocks(*blocks);
  return result;
}
