// The payload as it lies in real launcher executables built by add_launcher:
// `payload_probe` around a stream prepared at build time, `payload_demo` built
// as the default `setup` is, around the demo product.

#include <string>
#include <string_view>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "extraction/decode.h"
#include "tests/extraction/test_streams.h"
#include "tests/payload/elf_symbols.h"

namespace {

struct Launcher {
  const char* executable;
  const char* stream;  // the file the build step embedded
};

const std::vector<Launcher> kLaunchers = {{PROBE_EXECUTABLE, PROBE_STREAM},
                                          {DEMO_EXECUTABLE, DEMO_STREAM}};

// The bytes between c_start and c_end of `executable`.
std::string Embedded(const std::string& executable) {
  const std::string elf = ReadFile(executable);
  const auto start = FindElfSymbol(elf, "c_start");
  const auto end = FindElfSymbol(elf, "c_end");
  if (!start || !end) return "";
  return ElfBytes(elf, ".text", start->value, end->value);
}

std::string MakeStream(const std::string& productDir, const std::string& output) {
  EXPECT_EQ(RunBounded("cmake -DPRODUCT_DIR=" + ShellQuoted(productDir) +
                       " -DOUTPUT=" + ShellQuoted(output) + " -P " +
                       ShellQuoted(std::string(PAYLOAD_SCRIPTS_DIR) + "/make_stream.cmake")),
            0);
  return ReadFile(output);
}

TEST(PayloadBoundsTest, LabelsArePlainGlobalLabelsInTheCodeSection) {
  for (const Launcher& launcher : kLaunchers) {
    const std::string elf = ReadFile(launcher.executable);
    for (const char* label : {"c_start", "c_end"}) {
      SCOPED_TRACE(std::string(launcher.executable) + " " + label);
      const auto symbol = FindElfSymbol(elf, label);
      ASSERT_TRUE(symbol.has_value());
      EXPECT_EQ(symbol->binding, STB_GLOBAL);
      EXPECT_EQ(symbol->type, STT_NOTYPE);
      EXPECT_EQ(symbol->size, 0u);
      EXPECT_EQ(symbol->section, ".text");
    }
  }
}

TEST(PayloadBoundsTest, BetweenTheLabelsLiesTheStreamFile) {
  for (const Launcher& launcher : kLaunchers) {
    SCOPED_TRACE(launcher.executable);
    const std::string elf = ReadFile(launcher.executable);
    const std::string stream = ReadFile(launcher.stream);
    ASSERT_GT(stream.size(), kStreamHeaderSize);
    const auto start = FindElfSymbol(elf, "c_start");
    const auto end = FindElfSymbol(elf, "c_end");
    ASSERT_TRUE(start && end);
    EXPECT_EQ(end->value - start->value, stream.size());
    EXPECT_TRUE(Embedded(launcher.executable) == stream)
        << "the embedded bytes differ from the file";
  }
}

TEST(ShippedPayloadTest, DemoStreamHasTheShippedHeader) {
  // Properties 0x5D (lc 3, lp 0, pb 2), 8 MiB dictionary, no stored size.
  using namespace std::string_view_literals;
  EXPECT_EQ(Embedded(DEMO_EXECUTABLE).substr(0, kStreamHeaderSize),
            "\x5D\x00\x00\x80\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"sv);
}

TEST(ShippedPayloadTest, DemoArchiveHoldsTheProductWithRelativeNames) {
  const std::string tarFile = ScratchDir() + "/demo.tar";
  const int fd = open(tarFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  const std::string stream = Embedded(DEMO_EXECUTABLE);
  char errorText[kErrorTextSize] = {};
  EXPECT_EQ(LZMADecodeData(reinterpret_cast<const unsigned char*>(stream.data()),
                           static_cast<int32_t>(stream.size()), errorText, fd),
            0)
      << errorText;
  close(fd);

  const std::string archive = ReadFile(tarFile);
  ASSERT_GT(archive.size(), 512u);
  EXPECT_EQ(archive.substr(257, 8), std::string("ustar  \0", 8)) << "not the GNU tar format";

  const std::string listing = ScratchDir() + "/demo.list";
  ASSERT_EQ(RunBounded("tar --numeric-owner --full-time -tvf " + ShellQuoted(tarFile) + " > " +
                       ShellQuoted(listing)),
            0);
  const std::string lines = ReadFile(listing);
  for (const char* line : {"drwxr-xr-x 0/0 ", "-rwxr-xr-x 0/0 "})
    EXPECT_NE(lines.find(line), std::string::npos) << lines;
  EXPECT_NE(lines.find("1970-01-01 00:00:00 UlvekLumena/INSTALL\n"), std::string::npos) << lines;
  EXPECT_EQ(lines.find(" /"), std::string::npos) << "absolute member name: " << lines;
  EXPECT_EQ(lines.rfind(" UlvekLumena/", 0), std::string::npos);

  const std::string unpacked = ScratchDir() + "/demo";
  ASSERT_EQ(RunBounded("mkdir " + ShellQuoted(unpacked) + " && tar -xf " + ShellQuoted(tarFile) +
                       " -C " + ShellQuoted(unpacked) + " && diff -r " + ShellQuoted(unpacked) +
                       " " + ShellQuoted(DEMO_DIR)),
            0);
  struct stat status {};
  ASSERT_EQ(stat((unpacked + "/UlvekLumena/INSTALL").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0755u);
}

TEST(BuildStepTest, SameDirectoryGivesTheSameStream) {
  const std::string product = ScratchDir() + "/same";
  ASSERT_EQ(RunBounded("cp -a " + ShellQuoted(DEMO_DIR) + " " + ShellQuoted(product)), 0);
  const std::string first = MakeStream(product, ScratchDir() + "/same1.lzma");
  ASSERT_EQ(RunBounded("find " + ShellQuoted(product) + " -exec touch -d 2001-02-03 {} +"), 0);
  const std::string second = MakeStream(product, ScratchDir() + "/same2.lzma");
  EXPECT_TRUE(first == second) << "the stream depends on the files' times";
  EXPECT_TRUE(first == ReadFile(DEMO_STREAM)) << "the stream depends on where the directory lies";
}

TEST(BuildStepTest, StreamOf2GiBFailsTheBuild) {
  const std::string big = ScratchDir() + "/big.lzma";
  const std::string log = ScratchDir() + "/big.log";
  ASSERT_EQ(RunBounded("truncate -s 2147483648 " + ShellQuoted(big)), 0);
  EXPECT_NE(
      RunBounded("cmake -DINPUT=" + ShellQuoted(big) + " -DOUTPUT=" + ShellQuoted(big + ".out") +
                 " -P " + ShellQuoted(std::string(PAYLOAD_SCRIPTS_DIR) + "/copy_stream.cmake") +
                 " > " + ShellQuoted(log) + " 2>&1"),
      0);
  std::string message;
  for (const char c : ReadFile(log))
    if (c != '\n' && c != ' ') message += c;
  EXPECT_NE(message.find("is2147483648bytes;itmustbeshorterthan2^31bytes"), std::string::npos)
      << ReadFile(log);
  EXPECT_NE(access((big + ".out").c_str(), F_OK), 0);
}

// A project of its own around payload_stream_from_dir, built again after each
// change to the product directory.
TEST(BuildStepTest, ChangedProductRebuildsTheStream) {
  const std::string dir = ScratchDir() + "/rebuild";
  const std::string product = dir + "/product";
  ASSERT_EQ(RunBounded("mkdir -p " + ShellQuoted(dir) + " && cp -a " + ShellQuoted(DEMO_DIR) + " " +
                       ShellQuoted(product)),
            0);
  WriteFile(dir + "/CMakeLists.txt",
            "cmake_minimum_required(VERSION 3.25)\nproject(rebuild NONE)\ninclude(" +
                std::string(PAYLOAD_SCRIPTS_DIR) +
                "/payload.cmake)\npayload_stream_from_dir(${CMAKE_BINARY_DIR}/s.lzma " + product +
                ")\nadd_custom_target(stream ALL DEPENDS ${CMAKE_BINARY_DIR}/s.lzma)\n");
  const std::string build = dir + "/build";
  ASSERT_EQ(
      RunBounded("cmake -S " + ShellQuoted(dir) + " -B " + ShellQuoted(build) + " > /dev/null"), 0);
  auto rebuilt = [&] {
    EXPECT_EQ(RunBounded("cmake --build " + ShellQuoted(build) + " > /dev/null"), 0);
    return ReadFile(build + "/s.lzma");
  };
  // Times of the product's files must move past the stream's.
  auto later = [] { usleep(1100 * 1000); };

  const std::string original = rebuilt();
  ASSERT_GT(original.size(), kStreamHeaderSize);
  later();
  ASSERT_EQ(RunBounded("echo 'echo encore' >> " + ShellQuoted(product + "/UlvekLumena/INSTALL")),
            0);
  const std::string edited = rebuilt();
  EXPECT_FALSE(edited == original) << "editing a file did not rebuild the stream";
  later();
  ASSERT_EQ(RunBounded("mkdir " + ShellQuoted(product + "/UlvekLumena/doc") + " && echo x > " +
                       ShellQuoted(product + "/UlvekLumena/doc/NOTE")),
            0);
  const std::string added = rebuilt();
  EXPECT_FALSE(added == edited) << "adding a file did not rebuild the stream";
  later();
  ASSERT_EQ(RunBounded("rm " + ShellQuoted(product + "/UlvekLumena/doc/NOTE")), 0);
  EXPECT_FALSE(rebuilt() == added) << "removing a file did not rebuild the stream";
}

// The demo script shows the contract: it runs in the private directory, so a
// relative install path is resolved against the "--lzma=" start directory.
TEST(DemoScriptTest, ResolvesARelativeInstallPathAgainstTheStartDirectory) {
  const struct {
    std::string args;
    std::string shown;
  } cases[] = {
      {"--install_path=rel/dir --lzma=/home/u", "/home/u/rel/dir"},
      {"--install_path=/srv/ulvek --lzma=/home/u", "/srv/ulvek"},
      {"--lzma=/home/u", "/opt/UlvekLumena"},
  };
  const std::string output = ScratchDir() + "/demo.out";
  for (const auto& c : cases) {
    ASSERT_EQ(RunBounded("cd " + ShellQuoted(ScratchDir()) + " && " +
                         ShellQuoted(std::string(DEMO_DIR) + "/UlvekLumena/INSTALL") + " " +
                         c.args + " > " + ShellQuoted(output)),
              0);
    EXPECT_NE(ReadFile(output).find("R\xc3\xa9pertoire d'installation : " + c.shown + "\n"),
              std::string::npos)
        << c.args << "\n"
        << ReadFile(output);
  }
}

}  // namespace
