// The build step that turns a product directory or a prepared stream into the
// stream a launcher embeds: its scripts run by cmake, and small projects of
// their own around payload_stream_from_dir and payload_stream_from_file,
// built again after each change.

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/extraction/test_streams.h"
#include "tests/payload/cmake_runs.h"

namespace {

// The inode and modification time of `path`: a stream packed again is a new
// file, one left alone keeps both.
std::string FileIdentity(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return "missing";
  return std::to_string(status.st_ino) + "@" + std::to_string(status.st_mtim.tv_sec) + "." +
         std::to_string(status.st_mtim.tv_nsec);
}

// Runs `command` in `dir`.
void RunIn(const std::string& dir, const std::string& command) {
  ASSERT_EQ(RunBounded("cd " + ShellQuoted(dir) + " && " + command), 0) << command;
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
  ASSERT_EQ(RunBounded("truncate -s 2147483648 " + ShellQuoted(big)), 0);
  const CmakeRun run =
      RunLogged("cmake -DINPUT=" + ShellQuoted(big) + " -DOUTPUT=" + ShellQuoted(big + ".out") +
                " -P " + ShellQuoted(std::string(PAYLOAD_SCRIPTS_DIR) + "/copy_stream.cmake"));
  EXPECT_NE(run.status, 0);
  EXPECT_TRUE(Printed(run, "is 2147483648 bytes; it must be shorter than 2^31 bytes")) << run.log;
  EXPECT_NE(access((big + ".out").c_str(), F_OK), 0);
}

// Each change to the product, one after the other, and the build after it:
// the stream is packed again exactly when something it is made of changed.
TEST(BuildStepTest, StreamFollowsEveryChangeOfTheProduct) {
  const std::string dir = ScratchDir() + "/follow";
  const std::string product = dir + "/product";
  const std::string stream = dir + "/build/s.lzma";
  WriteProject(dir, "payload_stream_from_dir(${CMAKE_BINARY_DIR}/s.lzma " + product +
                        ")\nadd_custom_target(stream ALL DEPENDS ${CMAKE_BINARY_DIR}/s.lzma)\n");
  ASSERT_EQ(RunBounded("cp -a " + ShellQuoted(DEMO_DIR) + " " + ShellQuoted(product)), 0);
  const CmakeRun configured = ConfigureProject(dir);
  ASSERT_EQ(configured.status, 0) << configured.log;
  const CmakeRun first = BuildProject(dir);
  ASSERT_EQ(first.status, 0) << first.log;

  struct Change {
    const char* name;
    const char* command;  // run in the product directory
    bool packs;
  };
  const Change kChanges[] = {
      {"nothing", "true", false},
      {"a file edited", "echo 'echo encore' >> UlvekLumena/INSTALL", true},
      {"a mode alone", "chmod 0600 UlvekLumena/LISEZMOI.html", true},
      {"an empty file added", ": > UlvekLumena/VIDE", true},
      {"a directory and a file in it added",
       "mkdir UlvekLumena/doc && echo x > UlvekLumena/doc/NOTE", true},
      {"a file removed", "rm UlvekLumena/doc/NOTE", true},
      {"a link added", "ln -s LISEZMOI.html UlvekLumena/LIEN", true},
      {"a link pointed elsewhere", "ln -sfn VIDE UlvekLumena/LIEN", true},
      {"an entry beside UlvekLumena added", "echo x > NOTES", false},
      {"nothing again", "true", false},
  };
  std::string previous = ReadFile(stream);
  ASSERT_GT(previous.size(), kStreamHeaderSize);
  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.name);
    const std::string identity = FileIdentity(stream);
    RunIn(product, change.command);
    const CmakeRun built = BuildProject(dir);
    ASSERT_EQ(built.status, 0) << built.log;
    const std::string current = ReadFile(stream);
    if (change.packs) {
      EXPECT_TRUE(Printed(built, "Packing")) << built.log;
      EXPECT_FALSE(current == previous) << "the stream kept the product's old state";
    } else {
      EXPECT_FALSE(Printed(built, "Packing")) << built.log;
      EXPECT_EQ(FileIdentity(stream), identity) << "the stream was written again";
    }
    previous = current;
  }
}

// A prepared stream replaced by another file of the same size, dated before
// the one it replaces, the way cp -p, mv or unpacking an archive leave it.
TEST(BuildStepTest, PreparedStreamFollowsItsFile) {
  const std::string dir = ScratchDir() + "/prepared";
  const std::string prepared = dir + "/prepared.lzma";
  const std::string embedded = dir + "/build/s.lzma";
  WriteProject(dir, "payload_stream_from_file(${CMAKE_BINARY_DIR}/s.lzma " + prepared +
                        ")\nadd_custom_target(stream ALL DEPENDS ${CMAKE_BINARY_DIR}/s.lzma)\n");
  const std::string original = XzLzmaAlone(SampleBytes(5000));
  WriteFile(prepared, original);
  const CmakeRun configured = ConfigureProject(dir);
  ASSERT_EQ(configured.status, 0) << configured.log;
  const CmakeRun first = BuildProject(dir);
  ASSERT_EQ(first.status, 0) << first.log;
  ASSERT_TRUE(ReadFile(embedded) == original);

  struct Replacement {
    const char* name;
    const char* command;  // run in the project directory
    bool takes;
  };
  // `older` is written anew before each row, always dated 2001-02-03; after
  // cp -p only the time tells the streams apart, after mv only the inode.
  const Replacement kReplacements[] = {
      {"nothing", "true", false},
      {"copied over with cp -p", "cp -p older prepared.lzma", true},
      {"moved over with mv", "mv older prepared.lzma", true},
      {"nothing again", "true", false},
  };
  char variant = 0;
  for (const Replacement& replacement : kReplacements) {
    SCOPED_TRACE(replacement.name);
    std::string older = original;
    older.back() = static_cast<char>(older.back() ^ ++variant);
    WriteFile(dir + "/older", older);
    RunIn(dir, "touch -d 2001-02-03 older");
    const std::string identity = FileIdentity(embedded);
    const std::string before = ReadFile(embedded);
    RunIn(dir, replacement.command);
    const CmakeRun built = BuildProject(dir);
    ASSERT_EQ(built.status, 0) << built.log;
    EXPECT_TRUE(ReadFile(embedded) == ReadFile(prepared)) << "the old stream stays embedded";
    if (replacement.takes)
      EXPECT_FALSE(ReadFile(embedded) == before);
    else
      EXPECT_EQ(FileIdentity(embedded), identity) << "the stream was taken again";
  }
}

}  // namespace
