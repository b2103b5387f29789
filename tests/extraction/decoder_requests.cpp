// Linked with -Wl,--wrap=LzmaDec_DecodeToBuf: every decoder call the driver
// makes passes through here on its way to the SDK and leaves its request
// and what the SDK produced for it.
#include "tests/extraction/decode_capture.h"

#include <lzma/LzmaDec.h>

namespace {
std::vector<uint32_t> g_requests;
std::vector<uint32_t> g_produced;
}  // namespace

const std::vector<uint32_t>& DecoderRequests() { return g_requests; }
const std::vector<uint32_t>& DecoderProduced() { return g_produced; }
void ResetDecoderRequests() {
  g_requests.clear();
  g_produced.clear();
}

extern "C" SRes __real_LzmaDec_DecodeToBuf(CLzmaDec* p, Byte* dest, SizeT* destLen, const Byte* src,
                                           SizeT* srcLen, ELzmaFinishMode finishMode,
                                           ELzmaStatus* status);

extern "C" SRes __wrap_LzmaDec_DecodeToBuf(CLzmaDec* p, Byte* dest, SizeT* destLen, const Byte* src,
                                           SizeT* srcLen, ELzmaFinishMode finishMode,
                                           ELzmaStatus* status) {
  g_requests.push_back(static_cast<uint32_t>(*destLen));
  const SRes result = __real_LzmaDec_DecodeToBuf(p, dest, destLen, src, srcLen, finishMode, status);
  g_produced.push_back(static_cast<uint32_t>(*destLen));
  return result;
}
