// Linked with -Wl,--wrap=LzmaDec_DecodeToBuf: every decoder call the driver
// makes passes through here on its way to the SDK and leaves its request.
#include "tests/extraction/decode_capture.h"

#include <lzma/LzmaDec.h>

namespace {
std::vector<uint32_t> g_requests;
}

const std::vector<uint32_t>& DecoderRequests() { return g_requests; }
void ResetDecoderRequests() { g_requests.clear(); }

extern "C" SRes __real_LzmaDec_DecodeToBuf(CLzmaDec* p, Byte* dest, SizeT* destLen, const Byte* src,
                                           SizeT* srcLen, ELzmaFinishMode finishMode,
                                           ELzmaStatus* status);

extern "C" SRes __wrap_LzmaDec_DecodeToBuf(CLzmaDec* p, Byte* dest, SizeT* destLen, const Byte* src,
                                           SizeT* srcLen, ELzmaFinishMode finishMode,
                                           ELzmaStatus* status) {
  g_requests.push_back(static_cast<uint32_t>(*destLen));
  return __real_LzmaDec_DecodeToBuf(p, dest, destLen, src, srcLen, finishMode, status);
}
