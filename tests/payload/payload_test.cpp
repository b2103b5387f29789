// The payload as it lies in real launcher executables built by add_launcher:
// `payload_probe` around a stream prepared at build time, `payload_demo` built
// as the default `setup` is, around the demo product.

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "extraction/decode.h"
#include "tests/payload/elf_symbols.h"
#include "tests/support/child.h"
#include "tests/support/emulator.h"
#include "tests/support/files.h"
#include "tests/support/lzma_streams.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

using support::kStreamHeaderSize;
using support::ReadFile;
using support::RunBounded;
using support::SharedScratchDir;
using support::ShellQuoted;

namespace {

struct Launcher {
  const char* executable;
  const char* stream;  // the file the build step embedded
};

const std::vector<Launcher> kLaunchers = {{PROBE_EXECUTABLE, PROBE_STREAM},
                                          {DEMO_EXECUTABLE, DEMO_STREAM}};

// A time as tar --full-time lists it in UTC.
std::string ListedTime(time_t time) {
  struct tm parts {};
  char text[32] = {};
  (void)gmtime_r(&time, &parts);
  (void)strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

// The bytes between c_start and c_end of `executable`.
std::string Embedded(const std::string& executable) {
  const std::string elf = ReadFile(executable);
  const auto start = FindElfSymbol(elf, "c_start");
  const auto end = FindElfSymbol(elf, "c_end");
  if (!start || !end) return "";
  return ElfBytes(elf, ".text", start->value, end->value);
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
  const std::string tarFile = SharedScratchDir() + "/demo.tar";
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

  const std::string listing = SharedScratchDir() + "/demo.list";
  ASSERT_EQ(RunBounded("TZ=UTC tar --numeric-owner --full-time -tvf " + ShellQuoted(tarFile) +
                       " > " + ShellQuoted(listing)),
            0);
  const std::string lines = ReadFile(listing);
  for (const char* line : {"drwxr-xr-x 0/0 ", "-rwxr-xr-x 0/0 "})
    EXPECT_NE(lines.find(line), std::string::npos) << lines;
  // The script keeps its own time, unless the build clamped it to its epoch.
  struct stat script {};
  ASSERT_EQ(stat((std::string(DEMO_DIR) + "/UlvekLumena/INSTALL").c_str(), &script), 0);
  time_t archived = script.st_mtime;
  if (const char* epoch = getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0')
    archived = std::min<time_t>(archived, std::atoll(epoch));
  EXPECT_NE(lines.find(ListedTime(archived) + " UlvekLumena/INSTALL\n"), std::string::npos)
      << lines;
  EXPECT_EQ(lines.find(" /"), std::string::npos) << "absolute member name: " << lines;
  EXPECT_EQ(lines.rfind(" UlvekLumena/", 0), std::string::npos);

  const std::string unpacked = SharedScratchDir() + "/demo";
  ASSERT_EQ(RunBounded("mkdir " + ShellQuoted(unpacked) + " && tar -xf " + ShellQuoted(tarFile) +
                       " -C " + ShellQuoted(unpacked) + " && diff -r " + ShellQuoted(unpacked) +
                       " " + ShellQuoted(DEMO_DIR)),
            0);
  struct stat status {};
  ASSERT_EQ(stat((unpacked + "/UlvekLumena/INSTALL").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0755u);
}

// The probe's stream (lc 8, lp 4, a stored size, no end marker) passed the
// build's check, and the launcher around it installs from it.
TEST(ShippedPayloadTest, ProbeLauncherRunsTheScriptOfItsStream) {
  const support::ChildResult run =
      support::RunTargetProgram(PROBE_EXECUTABLE, {PROBE_EXECUTABLE, "--install_path=/srv/ulvek"},
                                {"PATH=/usr/bin:/bin", "TMPDIR=" + SharedScratchDir()});
  EXPECT_TRUE(support::ExitedWith(run, 0)) << run.output;
  EXPECT_NE(run.output.find("R\xc3\xa9pertoire d'installation : /srv/ulvek\n"), std::string::npos)
      << run.output;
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
  const std::string output = SharedScratchDir() + "/demo.out";
  for (const auto& c : cases) {
    ASSERT_EQ(RunBounded("cd " + ShellQuoted(SharedScratchDir()) + " && " +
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
