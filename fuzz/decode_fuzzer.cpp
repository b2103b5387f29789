// LZMADecodeData on any bytes: decoded once without output (descriptor 0)
// and once into a pipe that a thread drains. Both must agree, the result
// must be 0 or 1 and the text one of the driver's own.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <thread>

#include <unistd.h>

#include "extraction/decode.h"

namespace {

// A larger dictionary only costs time per input (two allocations of it per
// run) and memory; a small one makes the window wrap sooner, which is worth
// reaching. Failing allocations are the unit tests' part.
constexpr uint32_t kLargestDictionary = 1u << 20;

constexpr std::string_view kTexts[] = {
    "",
    "\nError: Can not read input file",
    "\nError: Incorrect stream properties",
    "\nError: Can not allocate memory",
    "\nError: Can not write output file",
    "\nDecoding error = 1\n",
};

int g_pipeWriteEnd = -1;

void StartDrain() {
  int fds[2];
  if (pipe(fds) != 0) __builtin_trap();
  g_pipeWriteEnd = fds[1];
  std::thread([fd = fds[0]] {
    static char sink[1 << 16];
    while (read(fd, sink, sizeof sink) > 0) {
    }
  }).detach();
}

bool IsDriverText(std::string_view text) {
  for (const std::string_view known : kTexts)
    if (text == known) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > INT32_MAX) return 0;
  if (size >= 5) {
    const uint32_t dictionary = data[1] | data[2] << 8 | data[3] << 16 | uint32_t{data[4]} << 24;
    if (dictionary > kLargestDictionary) return 0;
  }
  if (g_pipeWriteEnd < 0) StartDrain();

  char quiet[kErrorTextSize] = {};
  char piped[kErrorTextSize] = {};
  const int quietResult = LZMADecodeData(data, static_cast<int32_t>(size), quiet, 0);
  const int pipedResult = LZMADecodeData(data, static_cast<int32_t>(size), piped, g_pipeWriteEnd);
  if ((quietResult != 0 && quietResult != 1) || quietResult != pipedResult) __builtin_trap();
  if (std::strcmp(quiet, piped) != 0 || !IsDriverText(quiet)) __builtin_trap();
  if (quietResult == 1 && quiet[0] == '\0' && size >= 13 &&
      std::memcmp(data + 5, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8) == 0)
    __builtin_trap();  // without a stored size every failure has a text
  return 0;
}
