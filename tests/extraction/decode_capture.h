#pragma once

// Running LZMADecodeData on a stream and seeing what it did: each write call
// (one record of a SOCK_SEQPACKET socket pair), each request made of the
// decoder and what it produced, the result and the text appended.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct DecodeRun {
  int result = -1;
  std::string text;                // what the call appended to the error text
  std::vector<uint32_t> writes;    // the size of every write, in order
  std::string output;              // the bytes written, in order
  std::vector<uint32_t> requests;  // the output size asked of every decoder call
  std::vector<uint32_t> produced;  // what every decoder call gave, used or not
};

// Decodes `stream` into a socket; `length` overrides the stream's length
// (for lengths below its size and negative ones). The stream lies against an
// inaccessible page, so reading one byte past `length` kills the test.
DecodeRun DecodeToRecords(std::string_view stream, std::string_view initialText = "");
DecodeRun DecodeToRecords(std::string_view stream, int32_t length);

// Decodes into `fd` and returns the result, the appended text in `text`.
int DecodeToFd(std::string_view stream, int fd, std::string* text,
               std::string_view initialText = "");

// The output sizes asked of the decoder, and those it produced, since the
// last ResetDecoderRequests.
const std::vector<uint32_t>& DecoderRequests();
const std::vector<uint32_t>& DecoderProduced();
void ResetDecoderRequests();
