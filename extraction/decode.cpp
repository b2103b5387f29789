#include "extraction/decode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
// entries per literal context, two bytes each.
constexpr uint32_t kFixedProbs = 1846;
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

}  // namespace

int LZMADecodeData(const unsigned char* data, int32_t length, char* errorText, int outFd) {
  uint32_t sizeLow = 0;
  uint32_t sizeHigh = 0;
  int noSize = 1;

  if (length < kHeaderSize) return PrintError(errorText, kCantReadMessage);
  // Taken only after the length test: below it, length - 13 could overflow.
  const int32_t compressedLength = length - kHeaderSize;

  for (int32_t i = 0; i < kSizeFieldBytes; ++i) {
    const uint32_t byte = data[kSizeFieldOffset + i];
    if (byte != 0xFF) noSize = 0;
    if (i < 4)
      sizeLow += byte << (8 * i);
    else
      sizeHigh += byte << (8 * (i - 4));
  }

  CLzmaDec state{};
  if (LzmaProps_Decode(&state.prop, data, LZMA_PROPS_SIZE) != SZ_OK)
    return PrintError(errorText, kIncorrectPropertiesMessage);

  auto* probs = static_cast<CLzmaProb*>(std::malloc(ProbsCount(state.prop) * sizeof(CLzmaProb)));
  auto* dictionary = static_cast<Byte*>(std::malloc(state.prop.dicSize));
  Byte* compressed = nullptr;
  if (compressedLength != 0)
    compressed = static_cast<Byte*>(std::malloc(static_cast<size_t>(compressedLength)));
  if (probs == nullptr || dictionary == nullptr ||
      (compressed == nullptr && compressedLength != 0)) {
    std::free(probs);
    std::free(dictionary);
    std::free(compressed);
    return PrintError(errorText, kCantAllocateMessage);
  }
  if (compressedLength != 0)
    std::memcpy(compressed, data + kHeaderSize, static_cast<size_t>(compressedLength));

  state.probs = probs;
  state.dic = dictionary;
  state.dicBufSize = state.prop.dicSize;
  // A bare header has no copy; the decoder still gets a real address,
  // since it steps its input pointer even by 0 and null + 0 is undefined.
  static const Byte kNoInput = 0;
  const Byte* inPosition = compressed != nullptr ? compressed : &kNoInput;
  uint32_t inRemaining = static_cast<uint32_t>(compressedLength);
  LzmaDec_Init(&state);

  int result = 0;
  for (;;) {
    uint32_t request = kChunkSize;
    if (noSize == 0 && sizeHigh == 0 && sizeLow < kChunkSize) request = sizeLow;

    uint32_t consumed = 0;
    uint32_t produced = 0;
    const int code =
        DecodeChunk(&state, inPosition, inRemaining, &consumed, g_OutBuffer, request, &produced);
    if (code != 0) {
      std::sprintf(errorText + std::strlen(errorText), "\nDecoding error = %d\n", code);
      result = 1;
      break;
    }
    inPosition += consumed;
    inRemaining -= consumed;

    if (outFd != 0 && MyWriteFileAndCheck(outFd, g_OutBuffer, produced) == 0) {
      result = PrintError(errorText, kCantWriteMessage);
      break;
    }

    if (sizeLow < produced) --sizeHigh;
    sizeLow -= produced;

    if (produced == 0) {
      if (noSize == 0 && (sizeLow != 0 || sizeHigh != 0)) result = 1;
      break;
    }
    if (sizeLow == 0 && sizeHigh == 0 && noSize == 0) break;
  }

  std::free(probs);
  std::free(dictionary);
  std::free(compressed);
  return result;
}
