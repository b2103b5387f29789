// A dictionary that cannot be allocated, under an address-space limit in a
// child process so that the limit cannot touch the other tests.

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "extraction/decode.h"
#include "tests/support/child.h"
#include "tests/support/lzma_streams.h"

using support::SampleBytes;
using support::WithDictionarySize;
using support::XzLzmaAlone;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kUnderAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

long AddressSpaceInUse() {
  long pages = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1) std::abort();
  std::fclose(statm);
  return pages * sysconf(_SC_PAGESIZE);
}

struct ChildReport {
  bool limited;  // the limit is in force
  int result;
  size_t heapBefore;
  size_t heapAfter;
  char text[100];
};

// Runs the decoder in a child whose address space may grow by only 256 MiB
// more, and returns what it saw; fails the test after 60 s.
ChildReport DecodeUnderAddressLimit(const std::string& stream) {
  const support::ChildResult child = support::RunInChild(
      [&] {
        const rlim_t limit = static_cast<rlim_t>(AddressSpaceInUse()) + (rlim_t{256} << 20);
        const rlimit cap{limit, limit};
        ChildReport r{};
        if (setrlimit(RLIMIT_AS, &cap) == 0) {
          rlimit now{};
          r.limited = getrlimit(RLIMIT_AS, &now) == 0 && now.rlim_cur == limit;
          char errorText[kErrorTextSize] = {};
          r.heapBefore = HeapInUse();
          r.result = LZMADecodeData(reinterpret_cast<const unsigned char*>(stream.data()),
                                    static_cast<int32_t>(stream.size()), errorText, 0);
          r.heapAfter = HeapInUse();
          std::snprintf(r.text, sizeof r.text, "%s", errorText);
        } else {
          r.result = -1;
        }
        return write(1, &r, sizeof r) == sizeof r ? 0 : 1;
      },
      std::chrono::seconds(60));
  ChildReport r{};
  r.result = -2;
  if (support::ExitedWith(child, 0) && child.output.size() == sizeof r)
    std::memcpy(&r, child.output.data(), sizeof r);
  return r;
}

TEST(DecodeAllocationTest, DictionaryThatCannotBeAllocatedFailsAndFreesAll) {
  if (kUnderAddressSanitizer)
    GTEST_SKIP()
        << "AddressSanitizer reserves terabytes of address space: RLIMIT_AS cannot be set under it";
  const std::string stream = XzLzmaAlone(SampleBytes(50000));
  // The probabilities array is allocated before the dictionary fails: a
  // small one (lc 3, lp 0) and the largest (lc 8, lp 4).
  for (const int propertiesByte : {0x5D, 224}) {
    std::string huge = WithDictionarySize(stream, 0xFFFFFFFF);
    huge[0] = static_cast<char>(propertiesByte);
    const ChildReport r = DecodeUnderAddressLimit(huge);
    if (r.result >= 0 && !r.limited)
      GTEST_SKIP() << "the address-space limit is not in force: qemu-user keeps RLIMIT_AS for "
                      "the host, where it would bind the emulator itself";
    EXPECT_EQ(r.result, 1) << propertiesByte;
    EXPECT_STREQ(r.text, "\nError: Can not allocate memory") << propertiesByte;
    EXPECT_EQ(r.heapAfter, r.heapBefore) << "a block stayed allocated";
  }
  // The same limit leaves room for an 8 MiB dictionary.
  const ChildReport sound = DecodeUnderAddressLimit(stream);
  EXPECT_EQ(sound.result, 0);
  EXPECT_STREQ(sound.text, "");
}

}  // namespace
