// `setup` built by the project itself, in a build directory of the test's own,
// around a product whose entries carry chosen times, and run: what the
// install script finds unpacked, and what the build writes beside `setup`.

#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/payload/cmake_runs.h"
#include "tests/support/child.h"
#include "tests/support/files.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

using support::ReadFile;
using support::RunBounded;
using support::SharedScratchDir;
using support::ShellQuoted;
using support::WriteFile;

namespace {

// 2001-02-03 04:05:06, 2010-01-01 00:00:00, 2020-01-02 03:04:05 and
// 2015-06-07 08:09:10 UTC.
constexpr long kOld = 981173106;
constexpr long kEpoch = 1262304000;
constexpr long kRecent = 1577934245;
constexpr long kOtherRecent = 1433664550;

const char* const kEntries[] = {".", "INSTALL", "ancien", "doc", "doc/note"};
const std::string kEpochEnv = "env SOURCE_DATE_EPOCH=" + std::to_string(kEpoch);

// A product whose script prints each entry's modification time; "ancien" is
// dated kOld, every other entry `recent`.
void MakeProduct(const std::string& dir) {
  const std::string top = dir + "/UlvekLumena";
  ASSERT_EQ(RunBounded("mkdir -p " + ShellQuoted(top + "/doc")), 0);
  WriteFile(
      top + "/INSTALL",
      "#!/bin/sh\ncd \"$(dirname \"$0\")\" && stat -c '%n %Y' . INSTALL ancien doc doc/note\n");
  WriteFile(top + "/ancien", "ancien\n");
  WriteFile(top + "/doc/note", "note\n");
  ASSERT_EQ(RunBounded("chmod 0755 " + ShellQuoted(top + "/INSTALL")), 0);
}

// Dates every entry but "ancien" at `recent`, and "ancien" at kOld.
void Date(const std::string& dir, long recent) {
  const std::string top = dir + "/UlvekLumena";
  ASSERT_EQ(
      RunBounded("cd " + ShellQuoted(top) + " && touch -d @" + std::to_string(kOld) +
                 " ancien && touch -d @" + std::to_string(recent) + " INSTALL doc/note doc ."),
      0);
}

// What the built setup's script printed after the notice: each entry's time.
std::map<std::string, long> RunSetup(const std::string& setup) {
  const support::ChildResult run =
      support::RunProgram(setup, {setup}, {"PATH=/usr/bin:/bin", "TMPDIR=" + SharedScratchDir()});
  EXPECT_TRUE(support::ExitedWith(run, 0)) << run.output;
  std::map<std::string, long> times;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string name;
    long time = 0;
    if (words >> name >> time) times[name] = time;
  }
  return times;
}

TEST(FileTimesTest, SetupKeepsEachFilesTimeAndClampsItToTheEpoch) {
  const std::string dir = SharedScratchDir() + "/times";
  const std::string first = dir + "/first";
  const std::string second = dir + "/second";
  const std::string build = dir + "/build";
  const std::string setup = build + "/setup";
  ASSERT_NO_FATAL_FAILURE(MakeProduct(first));
  ASSERT_NO_FATAL_FAILURE(Date(first, kRecent));
  const std::string configure = "cmake -S " + ShellQuoted(SOURCE_ROOT) + " -B " +
                                ShellQuoted(build) +
                                " -DBUILD_TESTING=OFF -DEXTRACT_DELAY_SECONDS=0 -DPAYLOAD_DIR=";
  const std::string make = " cmake --build " + ShellQuoted(build) + " -j 4 --target setup";

  CmakeRun run = RunLogged(configure + ShellQuoted(first));
  ASSERT_EQ(run.status, 0) << run.log;
  run = RunLogged(std::string(kNoEpoch) + make);
  ASSERT_EQ(run.status, 0) << run.log;
  std::map<std::string, long> times = RunSetup(setup);
  for (const char* entry : kEntries)
    EXPECT_EQ(times[entry], std::string(entry) == "ancien" ? kOld : kRecent) << entry;
  // The listing beside setup shows the same, in UTC.
  const std::string listing = ReadFile(build + "/setup.contents");
  EXPECT_NE(listing.find(" 2001-02-03 04:05:06 UlvekLumena/ancien\n"), std::string::npos)
      << listing;
  EXPECT_NE(listing.find(" 2020-01-02 03:04:05 UlvekLumena/doc/note\n"), std::string::npos)
      << listing;

  // The same tree packed again under an epoch: the later times are clamped.
  run = RunLogged(kEpochEnv + make);
  ASSERT_EQ(run.status, 0) << run.log;
  EXPECT_TRUE(Printed(run, "Packing")) << run.log;
  times = RunSetup(setup);
  for (const char* entry : kEntries)
    EXPECT_EQ(times[entry], std::string(entry) == "ancien" ? kOld : kEpoch) << entry;
  const std::string clamped = ReadFile(setup);

  // A copy elsewhere, with other times after the epoch: the same bytes.
  ASSERT_EQ(RunBounded("cp -a " + ShellQuoted(first) + " " + ShellQuoted(second)), 0);
  ASSERT_NO_FATAL_FAILURE(Date(second, kOtherRecent));
  run = RunLogged(configure + ShellQuoted(second));
  ASSERT_EQ(run.status, 0) << run.log;
  run = RunLogged(kEpochEnv + make);
  ASSERT_EQ(run.status, 0) << run.log;
  EXPECT_TRUE(Printed(run, "Packing " + second)) << run.log;
  EXPECT_TRUE(ReadFile(setup) == clamped) << "the same tree gave another setup";
}

}  // namespace
