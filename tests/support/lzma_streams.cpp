/*
 * Makes compressed test streams by writing the input to a numbered scratch file, running an
 * external encoder on it through the shell and reading its output file back. Separate helpers then
 * overwrite header fields in a copy of a finished stream, leaving the compressed data as it was.
 * The file counter is a plain static, so calls must not overlap between threads.
 */
#include "tests/support/lzma_streams.h"

#include <cstdio>
#include <cstdlib>

#include "tests/support/files.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

namespace support {
namespace {

int g_streamCount = 0;

std::string NextPath(std::string_view stem) {
  return SharedScratchDir() + "/" + std::string(stem) + std::to_string(++g_streamCount);
}

// Lowest byte first: 0x0102 over 4 bytes is stored as 02 01 00 00. at() throws when the stream is
// too short to hold the field.
void PutLittleEndian(std::string& stream, size_t offset, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    stream.at(offset + static_cast<size_t>(i)) = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string Compress(std::string_view input, const std::string& commandAround) {
  const std::string in = NextPath("in");
  const std::string out = NextPath("out");
  WriteFile(in, input);
  std::string command = commandAround;
  // Replaces the first match only, so options placed before IN must not contain those capitals
  // themselves.
  command.replace(command.find("IN"), 2, ShellQuoted(in));
  command.replace(command.find("OUT"), 3, ShellQuoted(out));
  const int status = RunBounded(command);
  if (status != 0) {
    std::fprintf(stderr, "encoder failed (status %d): %s\n", status, command.c_str());
    std::abort();
  }
  return ReadFile(out);
}

}  // namespace

std::string SampleBytes(size_t size, uint32_t seed) {
  std::string bytes;
  // A chunk is at most 48 bytes long, so the last one overshoots size by under 64 and the string
  // does not reallocate.
  bytes.reserve(size + 64);
  uint32_t state = seed;
  auto next = [&state] { return state = state * 1664525u + 1013904223u; };
  while (bytes.size() < size) {
    const uint32_t r = next();
    // Each draw lowers the state by 1 modulo 4, and the 48 draws of a noise block leave that
    // remainder unchanged, so one noise block is followed by three text lines, whatever the seed.
    if (r % 4 == 0) {
      for (int i = 0; i < 48; ++i) bytes.push_back(static_cast<char>(next() >> 24));
    } else {
      bytes += "ligne " + std::to_string(r % 5000) + " du fichier d'installation\n";
    }
  }
  bytes.resize(size);
  return bytes;
}

std::string XzLzmaAlone(std::string_view input, std::string_view xzOptions) {
  return Compress(input, "xz --format=lzma --lzma1=" + std::string(xzOptions) + " -c IN > OUT");
}

std::string SdkLzmaAlone(std::string_view input, std::string_view options) {
  return Compress(input, "lzma_alone e IN OUT " + std::string(options) + " > /dev/null 2>&1");
}

std::string WithStoredSize(std::string stream, uint64_t size) {
  // The header is one properties byte, four of dictionary size, then eight of stored size, hence
  // offsets 1 and 5.
  PutLittleEndian(stream, 5, size, 8);
  return stream;
}

std::string WithDictionarySize(std::string stream, uint32_t dictionarySize) {
  PutLittleEndian(stream, 1, dictionarySize, 4);
  return stream;
}

}  // namespace support
