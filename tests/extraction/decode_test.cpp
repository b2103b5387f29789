// LZMADecodeData on streams made by the real encoders, every decoded byte
// compared with what went in.

#include <csignal>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "extraction/decode.h"
#include "tests/extraction/decode_capture.h"
#include "tests/support/lzma_streams.h"

using support::kNoStoredSize;
using support::kStreamHeaderSize;
using support::SampleBytes;
using support::SdkLzmaAlone;
using support::WithStoredSize;
using support::XzLzmaAlone;

namespace {

using Sizes = std::vector<uint32_t>;

constexpr std::string_view kCantRead = "\nError: Can not read input file";
constexpr std::string_view kBadProperties = "\nError: Incorrect stream properties";
constexpr std::string_view kCantWrite = "\nError: Can not write output file";
constexpr std::string_view kDataError = "\nDecoding error = 1\n";

const std::string& Input100k() {
  static const std::string bytes = SampleBytes(100000);
  return bytes;
}

const std::string& XzStream100k() {
  static const std::string stream = XzLzmaAlone(Input100k());
  return stream;
}

// The chunks of 100,000 bytes.
const Sizes kChunks100k = {32768, 32768, 32768, 1696};

TEST(DecodeHeaderTest, StreamShorterThanItsHeaderIsUnreadable) {
  // A properties byte of 0xFF would be refused too, but the length is
  // tested first; no byte at or behind the length may be read.
  std::string header = XzStream100k().substr(0, kStreamHeaderSize - 1);
  header[0] = static_cast<char>(0xFF);
  for (int32_t length = 0; length <= 12; ++length) {
    const DecodeRun run =
        DecodeToRecords(std::string_view(header).substr(0, static_cast<size_t>(length)));
    EXPECT_EQ(run.result, 1) << length;
    EXPECT_EQ(run.text, kCantRead) << length;
    EXPECT_TRUE(run.writes.empty() && run.requests.empty()) << length;
  }
  for (const int32_t length : {-1, -13, INT32_MIN}) {
    const DecodeRun run = DecodeToRecords("", length);
    EXPECT_EQ(run.result, 1) << length;
    EXPECT_EQ(run.text, kCantRead) << length;
    EXPECT_TRUE(run.writes.empty() && run.requests.empty()) << length;
  }
}

TEST(DecodeHeaderTest, PropertiesByteOf225AndAboveIsRefused) {
  for (const int byte : {225, 226, 255}) {
    for (const size_t length : {kStreamHeaderSize, XzStream100k().size()}) {
      std::string stream = XzStream100k().substr(0, length);
      stream[0] = static_cast<char>(byte);
      const DecodeRun run = DecodeToRecords(stream);
      EXPECT_EQ(run.result, 1) << byte;
      EXPECT_EQ(run.text, kBadProperties) << byte;
      EXPECT_TRUE(run.writes.empty() && run.requests.empty()) << byte;
    }
  }
  // 224 (lc 8, lp 4, pb 4) is the largest valid byte: it gets as far as
  // decoding, where these bytes are not a stream for it.
  std::string stream = XzStream100k();
  stream[0] = static_cast<char>(224);
  EXPECT_NE(DecodeToRecords(stream).text, kBadProperties);
}

TEST(DecodeHeaderTest, HeaderAloneIsADataError) {
  for (const uint64_t size : {kNoStoredSize, uint64_t{0}, uint64_t{100000}}) {
    const DecodeRun run =
        DecodeToRecords(WithStoredSize(XzStream100k(), size).substr(0, kStreamHeaderSize));
    EXPECT_EQ(run.result, 1) << size;
    EXPECT_EQ(run.text, kDataError) << size;
    EXPECT_TRUE(run.writes.empty()) << size;
    EXPECT_EQ(run.requests.size(), 1u) << size;
  }
}

// Every call of a stream without a stored size asks for a whole chunk.
Sizes WholeChunks(size_t calls) { return Sizes(calls, kChunkSize); }

struct SoundCase {
  const char* name;
  std::string stream;
  std::string expected;  // every byte the stream must give
  Sizes writes;
  Sizes requests;  // the output asked of each decoder call
};

std::string WithTrailer(std::string stream) { return stream + std::string(300, '\x5a'); }

std::vector<SoundCase> SoundCases() {
  const std::string& in = Input100k();
  const std::string in200k = SampleBytes(200000, 2);
  const std::string in64k = SampleBytes(65536, 3);
  const std::string in300k = SampleBytes(300000, 4);
  const Sizes chunks300k = {32768, 32768, 32768, 32768, 32768, 32768, 32768, 32768, 32768, 5088};
  return {
      // No size: the pass after the end marker produces nothing and ends it.
      {"end marker, no size", XzStream100k(), in, kChunks100k, WholeChunks(5)},
      {"end marker on a chunk boundary", XzLzmaAlone(in64k), in64k, {32768, 32768}, WholeChunks(3)},
      {"bytes behind the end marker", WithTrailer(XzStream100k()), in, kChunks100k, WholeChunks(5)},
      // A stored size shrinks the last request and ends the loop at once
      // when it is reached: no further decoder call.
      {"stored size, no end marker", SdkLzmaAlone(in, ""), in, kChunks100k, kChunks100k},
      {"stored size before the stream's end",
       WithTrailer(WithStoredSize(XzLzmaAlone(in200k), 100000)), in200k.substr(0, 100000),
       kChunks100k, kChunks100k},
      {"stored size with the end marker", WithStoredSize(XzStream100k(), 100000), in, kChunks100k,
       kChunks100k},
      {"stored size 0", SdkLzmaAlone("", ""), "", {}, {0}},
      {"lc 8 lp 4 with end marker", SdkLzmaAlone(in300k, "-lc8 -lp4 -pb0 -eos"), in300k, chunks300k,
       WholeChunks(11)},
      {"lc 8 lp 4 stored size", SdkLzmaAlone(in300k, "-lc8 -lp4 -pb4"), in300k, chunks300k,
       chunks300k},
      {"4 KiB dictionary", SdkLzmaAlone(in300k, "-d12 -eos"), in300k, chunks300k, WholeChunks(11)},
      {"xz lc 0 lp 4 pb 4", XzLzmaAlone(in300k, "lc=0,lp=4,pb=4,dict=64KiB"), in300k, chunks300k,
       WholeChunks(11)},
  };
}

TEST(DecodeStreamTest, SoundStreamsDecodeToEveryByteInChunks) {
  for (const SoundCase& c : SoundCases()) {
    SCOPED_TRACE(c.name);
    const DecodeRun run = DecodeToRecords(c.stream);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.text, "");
    EXPECT_EQ(run.writes, c.writes);
    EXPECT_TRUE(run.output == c.expected) << "decoded bytes differ from the input";
    EXPECT_EQ(run.requests, c.requests);
  }
}

struct ShortCase {
  const char* name;
  std::string stream;
  const std::string* input;  // what the stream was made of
  bool everyByte;            // the whole input comes out before the failure
  std::string_view text;
  std::string initialText;
  Sizes requests;  // empty: not checked
};

TEST(DecodeStreamTest, StreamsThatEndTooSoonFail) {
  const std::string& in = Input100k();
  const std::string in300k = SampleBytes(300000, 5);
  const std::string xz300k = XzLzmaAlone(in300k);
  const std::string sdk300k = SdkLzmaAlone(in300k, "");
  const std::string sdk100k = SdkLzmaAlone(in, "");
  // A 4 KiB window: one request wraps it eight times.
  const std::string smallWindow300k = SdkLzmaAlone(in300k, "-d12 -eos");
  const std::vector<ShortCase> cases = {
      // The end marker comes first: the pass behind it produces nothing.
      {"stored size above the stream's", WithStoredSize(XzStream100k(), 150000), &in, true, "", "",
       WholeChunks(5)},
      // With a high half, every request is for a whole chunk.
      {"stored size 2^32", WithStoredSize(XzStream100k(), uint64_t{1} << 32), &in, true, "", "",
       WholeChunks(5)},
      {"stored size 2^32 + 1696", WithStoredSize(XzStream100k(), (uint64_t{1} << 32) + 1696), &in,
       true, "", "", WholeChunks(5)},
      {"cut before the end marker",
       xz300k.substr(0, xz300k.size() / 2),
       &in300k,
       false,
       kDataError,
       "",
       {}},
      {"cut before the stored size",
       sdk300k.substr(0, sdk300k.size() / 2),
       &in300k,
       false,
       kDataError,
       "earlier text",
       {}},
      {"cut with a small window",
       smallWindow300k.substr(0, smallWindow300k.size() / 2),
       &in300k,
       false,
       kDataError,
       "",
       {}},
      // Cut within the fourth pass: that pass fails, and no fifth follows.
      {"cut in the last chunk", XzStream100k().substr(0, XzStream100k().size() - 40), &in, false,
       kDataError, "", WholeChunks(4)},
      {"cut in the last, shorter request", sdk100k.substr(0, sdk100k.size() - 40), &in, false,
       kDataError, "", kChunks100k},
  };
  for (const ShortCase& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodeRun run = DecodeToRecords(c.stream, c.initialText);
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.text, c.text);
    if (!c.requests.empty()) {
      EXPECT_EQ(run.requests, c.requests);
    }
    // What was decoded before the failure was written, in whole chunks
    // but for the last.
    if (c.everyByte) {
      EXPECT_TRUE(run.output == *c.input) << "decoded bytes differ from the input";
    }
    EXPECT_GE(run.output.size(), 2 * kChunkSize);
    EXPECT_TRUE(c.input->compare(0, run.output.size(), run.output) == 0)
        << "written bytes are no prefix";
    for (size_t i = 0; i + 1 < run.writes.size(); ++i) EXPECT_EQ(run.writes[i], kChunkSize);
    if (c.text == kDataError) {
      // The cut is met within a pass, which stops short of its request: that
      // pass is the failing one, so only whole chunks reach the output and no
      // call follows it.
      ASSERT_FALSE(run.produced.empty());
      EXPECT_GT(run.produced.back(), 0u) << "the cut falls on a chunk boundary";
      EXPECT_LT(run.produced.back(), run.requests.back()) << "a call after the failing one";
      EXPECT_EQ(run.writes, WholeChunks(run.requests.size() - 1))
          << "part of the failing pass was written";
    }
  }
}

TEST(DecodeStreamTest, DamagedDataIsADataError) {
  // The range coder's first byte is always 0.
  std::string stream = XzStream100k();
  stream[kStreamHeaderSize] = 1;
  const DecodeRun damaged = DecodeToRecords(stream, "earlier text");
  EXPECT_EQ(damaged.result, 1);
  EXPECT_EQ(damaged.text, kDataError);
  EXPECT_TRUE(damaged.writes.empty());
}

// Descriptor 0 takes part only as "do not write": point it at a pipe and
// see that nothing arrives.
TEST(DecodeOutputTest, DescriptorZeroDecodesWithoutWriting) {
  int pipeFds[2];
  ASSERT_EQ(pipe2(pipeFds, O_NONBLOCK), 0);
  const int savedStdin = dup(0);
  ASSERT_GE(savedStdin, 0);
  ASSERT_EQ(dup2(pipeFds[1], 0), 0);

  std::string text;
  const int sound = DecodeToFd(XzStream100k(), 0, &text);
  const std::string soundText = text;
  const bool lastChunkKept =
      std::memcmp(g_OutBuffer, Input100k().data() + 3 * kChunkSize, 1696) == 0;
  const int cut = DecodeToFd(XzStream100k().substr(0, XzStream100k().size() - 40), 0, &text);

  dup2(savedStdin, 0);
  close(savedStdin);
  char byte;
  EXPECT_EQ(read(pipeFds[0], &byte, 1), -1) << "something was written to descriptor 0";
  close(pipeFds[0]);
  close(pipeFds[1]);
  EXPECT_EQ(sound, 0);
  EXPECT_EQ(soundText, "");
  EXPECT_EQ(cut, 1);
  EXPECT_EQ(text, kDataError);
  EXPECT_TRUE(lastChunkKept) << "the last chunk is not left in g_OutBuffer";
}

TEST(DecodeOutputTest, FailedOrShortWriteStopsTheDecoding) {
  // A closed pipe (EPIPE, with SIGPIPE ignored), a full device (ENOSPC)
  // and a pipe that takes only 4096 of the 32768 bytes.
  const auto oldHandler = std::signal(SIGPIPE, SIG_IGN);
  int closedPipe[2];
  ASSERT_EQ(pipe(closedPipe), 0);
  close(closedPipe[0]);
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  int smallPipe[2];
  ASSERT_EQ(pipe2(smallPipe, O_NONBLOCK), 0);
  ASSERT_EQ(fcntl(smallPipe[1], F_SETPIPE_SZ, 4096), 4096);

  for (const int fd : {closedPipe[1], full, smallPipe[1]}) {
    std::string text;
    ResetDecoderRequests();
    EXPECT_EQ(DecodeToFd(XzStream100k(), fd, &text, "earlier text"), 1) << fd;
    EXPECT_EQ(text, kCantWrite) << fd;
    EXPECT_EQ(DecoderRequests().size(), 1u) << "decoding went on after a failed write";
  }
  char taken[8192];
  ASSERT_EQ(read(smallPipe[0], taken, sizeof taken), 4096);
  EXPECT_TRUE(std::memcmp(taken, Input100k().data(), 4096) == 0);

  close(closedPipe[1]);
  close(full);
  close(smallPipe[0]);
  close(smallPipe[1]);
  std::signal(SIGPIPE, oldHandler);
}

}  // namespace
