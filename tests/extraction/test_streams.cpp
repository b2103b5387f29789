/*
 * Makes LZMA test streams by running command-line encoders over scratch files, and overwrites
 * header fields of finished streams. An input goes to a freshly numbered file, its path and the
 * output's are put into a command template, and the output is read back once the time-limited
 * shell returns. The scratch directory appears on first use and goes at exit, so the files of a
 * run collect there until then.
 */
#include "tests/extraction/test_streams.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace {

std::string MakeScratchDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/lzmatest.XXXXXX";
  // mkdtemp fills in the X's inside the string's own buffer, so the returned pattern is the real
  // directory name.
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

int g_streamCount = 0;

std::string NextPath(std::string_view stem) {
  return ScratchDir() + "/" + std::string(stem) + std::to_string(++g_streamCount);
}

// Low byte first: 0x00010000 in 4 bytes at offset 1 sets bytes 1 to 4 to 00 00 01 00. A stream too
// short for the field makes at() throw.
void PutLittleEndian(std::string& stream, size_t offset, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    stream.at(offset + static_cast<size_t>(i)) = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The template must hold IN and OUT; the first match of each is replaced, so no option ahead of
// them may contain those letters. A failing command is recorded as a test failure, yet the call
// still returns what the output file holds.
std::string Compress(std::string_view input, const std::string& commandAround) {
  const std::string in = NextPath("in");
  const std::string out = NextPath("out");
  WriteFile(in, input);
  std::string command = commandAround;
  command.replace(command.find("IN"), 2, ShellQuoted(in));
  command.replace(command.find("OUT"), 3, ShellQuoted(out));
  EXPECT_EQ(RunBounded(command), 0) << command;
  return ReadFile(out);
}

}  // namespace

const std::string& ScratchDir() {
  // Never destroyed: the exit handler that removes it runs after static
  // objects are gone.
  static const std::string* const dir = [] {
    auto* made = new std::string(MakeScratchDir());
    std::atexit([] { (void)RunBounded("rm -rf " + ShellQuoted(ScratchDir())); });
    return made;
  }();
  return *dir;
}

// A single quote closes the quoted word, adds an escaped quote and reopens it: it's becomes
// 'it'\''s'.
std::string ShellQuoted(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The command is quoted whole for the inner shell, so its redirections run under the time limit
// too. The result is system()'s wait status, not an exit code: exit 1 comes back as 256.
int RunBounded(const std::string& command) {
  return std::system(("timeout 120 sh -c " + ShellQuoted(command)).c_str());
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The same size and seed give the same bytes. The generator's low two bits repeat every four
// draws, and a noise block uses 48, so the output settles into three text lines, then 48 noise
// bytes.
std::string SampleBytes(size_t size, uint32_t seed) {
  std::string bytes;
  bytes.reserve(size + 64);
  uint32_t state = seed;
  auto next = [&state] { return state = state * 1664525u + 1013904223u; };
  while (bytes.size() < size) {
    const uint32_t r = next();
    if (r % 4 == 0) {
      // The top byte is taken because the low bits of this generator repeat quickly.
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

// In the .lzma header the uncompressed size is bytes 5 to 12, after the properties byte and the
// dictionary size; all bits set means unknown.
std::string WithStoredSize(std::string stream, uint64_t size) {
  PutLittleEndian(stream, 5, size, 8);
  return stream;
}

std::string WithDictionarySize(std::string stream, uint32_t dictionarySize) {
  PutLittleEndian(stream, 1, dictionarySize, 4);
  return stream;
}
