/*
 * Runs LZMADecodeData on a guarded copy of a stream and gathers its writes, decoder requests and
 * error text. Decode makes the call for both routes: DecodeToFd passes the caller's descriptor,
 * while the DecodeToRecords overloads use a socket pair drained by a second thread. The request
 * log is shared state, cleared before each call, so it must be copied out before the next.
 */
#include "tests/extraction/decode_capture.h"

#include <cstring>
#include <thread>

#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "extraction/decode.h"

namespace {

// The bytes copied so that the last one sits right before a PROT_NONE page.
struct GuardedBytes {
  void* map = MAP_FAILED;
  size_t mapLength = 0;
  const unsigned char* data = nullptr;

  explicit GuardedBytes(std::string_view bytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages: 13 bytes with 4096-byte pages give 4096, and data starts at offset
    // 4083. An empty stream gives 0, so data points straight at the inaccessible page.
    const size_t usable = (bytes.size() + page - 1) / page * page;
    mapLength = usable + page;
    map = mmap(nullptr, mapLength, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) std::abort();
    auto* base = static_cast<unsigned char*>(map);
    if (mprotect(base + usable, page, PROT_NONE) != 0) std::abort();
    unsigned char* start = base + usable - bytes.size();
    std::memcpy(start, bytes.data(), bytes.size());
    data = start;
  }
  ~GuardedBytes() { munmap(map, mapLength); }
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;
};

int Decode(std::string_view stream, int32_t length, int fd, std::string* text,
           std::string_view initialText) {
  GuardedBytes bytes(stream);
  char errorText[kErrorTextSize] = {};
  // The zeroed buffer supplies the terminating NUL, so initialText must be shorter than
  // kErrorTextSize.
  std::memcpy(errorText, initialText.data(), initialText.size());
  ResetDecoderRequests();
  const int result = LZMADecodeData(bytes.data, length, errorText, fd);
  const std::string_view after(errorText);
  EXPECT_EQ(after.substr(0, initialText.size()), initialText) << "the earlier text was changed";
  *text = std::string(after.substr(std::min(initialText.size(), after.size())));
  return result;
}

DecodeRun DecodeWithRecords(std::string_view stream, int32_t length, std::string_view initialText) {
  DecodeRun run;
  int pair[2];
  // SOCK_SEQPACKET keeps message boundaries, so one recv returns one write; a byte stream could
  // merge them and spoil the recorded sizes.
  if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair) != 0) std::abort();
  // The reader gives up after 30 s of silence, so a stuck decoder fails
  // the test instead of hanging it.
  const timeval patience{30, 0};
  setsockopt(pair[1], SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  std::thread reader([&run, fd = pair[1]] {
    // Room for four chunks, so a write somewhat larger than one chunk shows its real size instead
    // of being cut.
    static char record[4 * kChunkSize];
    for (;;) {
      const ssize_t n = recv(fd, record, sizeof record, 0);
      if (n <= 0) break;
      run.writes.push_back(static_cast<uint32_t>(n));
      run.output.append(record, static_cast<size_t>(n));
    }
  });
  run.result = Decode(stream, length, pair[0], &run.text, initialText);
  run.requests = DecoderRequests();
  run.produced = DecoderProduced();
  // Lets recv return 0 once the queued records are drained; otherwise join would wait for the
  // receive timeout. The reader fills run until join returns.
  shutdown(pair[0], SHUT_WR);
  reader.join();
  close(pair[0]);
  close(pair[1]);
  return run;
}

}  // namespace

DecodeRun DecodeToRecords(std::string_view stream, std::string_view initialText) {
  return DecodeWithRecords(stream, static_cast<int32_t>(stream.size()), initialText);
}

DecodeRun DecodeToRecords(std::string_view stream, int32_t length) {
  return DecodeWithRecords(stream, length, "");
}

int DecodeToFd(std::string_view stream, int fd, std::string* text, std::string_view initialText) {
  return Decode(stream, static_cast<int32_t>(stream.size()), fd, text, initialText);
}
