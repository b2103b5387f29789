/*
 * Runs the launcher's temporary-directory functions against real directories and checks what
 * reaches the disk, the caller's buffer and g_StartDir. The functions depend on state that the
 * whole process shares: the working directory, the umask and TMPDIR. A test that passes relative
 * names therefore first enters its scratch directory and goes back to / as its last step. Expected
 * paths are built from the scratch path, so they hold wherever that directory lies.
 */
#include "launcher/temp_dir.h"
#include "launcher/mkdtemp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"

namespace {

using support::ScratchDir;
namespace fs = std::filesystem;

// Counts the direct entries of dir only; directory_iterator leaves out "." and "..", so an empty
// directory gives 0.
std::size_t EntryCount(const std::string& dir) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

bool InAlphabet(char c) { return kTempNameAlphabet.find(c) != std::string_view::npos; }

TEST(MkdtempTest, NullGivesNull) { EXPECT_EQ(launcher::mkdtemp(nullptr), nullptr); }

TEST(MkdtempTest, RefusedTemplatesStayUntouchedAndMakeNothing) {
  ScratchDir scratch;
  // The templates below are relative: a directory made by mistake would land in the scratch
  // directory, where EntryCount finds it.
  ASSERT_EQ(chdir(scratch.path().c_str()), 0);
  // The last six characters must all be a capital X and at least one character must precede them.
  // "dirXXXXXX/" fails because its last six are "XXXXX/".
  const char* const refused[] = {
      "",          "X",        "XXXXXX",     "aXXXXX",  // six characters or fewer
      "dirxxxxxx", "dirXXXXX", "dirXXXXXX/", "dirXXXXXx", "dirXXXxXX",
  };
  for (const char* text : refused) {
    char buffer[32];
    // mkdtemp writes into its argument, so each literal is copied to a writable buffer first.
    snprintf(buffer, sizeof buffer, "%s", text);
    EXPECT_EQ(launcher::mkdtemp(buffer), nullptr) << text;
    EXPECT_STREQ(buffer, text);
  }
  EXPECT_EQ(EntryCount(scratch.path()), 0u);
  ASSERT_EQ(chdir("/"), 0);
}

TEST(MkdtempTest, SevenCharactersAreEnough) {
  ScratchDir scratch;
  ASSERT_EQ(chdir(scratch.path().c_str()), 0);
  char name[] = "aXXXXXX";
  // Compares addresses, not text: success returns the caller's own buffer.
  EXPECT_EQ(launcher::mkdtemp(name), name);
  EXPECT_EQ(name[0], 'a');
  EXPECT_TRUE(fs::is_directory(scratch / name));
  ASSERT_EQ(chdir("/"), 0);
}

TEST(MkdtempTest, MakesAPrivateDirectoryChangingOnlyTheLastSix) {
  ScratchDir scratch;
  // The prefix holds a run of X of its own, so replacing more than the last six characters would
  // show.
  const std::string prefix = scratch / "XXXX.orvanta.";
  std::string text = prefix + "XXXXXX";
  // With no umask the mode checked below is exactly what mkdtemp asked for; a umask of 077 would
  // turn even 0777 into 0700. The old mask is put back before an ASSERT can leave the test.
  const mode_t oldMask = umask(0);
  char* made = launcher::mkdtemp(text.data());
  umask(oldMask);
  ASSERT_EQ(made, text.data());
  EXPECT_EQ(text.compare(0, prefix.size(), prefix), 0);
  for (std::size_t i = prefix.size(); i < text.size(); ++i)
    EXPECT_TRUE(InAlphabet(text[i])) << text;
  struct stat st;
  // lstat does not follow links, so a symbolic link to a directory would fail the next check.
  ASSERT_EQ(lstat(text.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// Names drawn in a tight loop (same process, same second) all differ: the
// draw does not hang on the process id and the time.
TEST(MkdtempTest, NamesDifferWithinOneSecond) {
  ScratchDir scratch;
  std::set<std::string> names;
  for (int i = 0; i < 200; ++i) {
    std::string text = scratch / "n.XXXXXX";
    ASSERT_NE(launcher::mkdtemp(text.data()), nullptr);
    names.insert(text);
  }
  EXPECT_EQ(names.size(), 200u);
  // Every character of the alphabet is drawn: over 1200 draws the chance that
  // a given one is missing by luck is about 3e-9.
  std::set<char> seen;
  // Takes only the six drawn characters; the path before them may hold characters outside the
  // alphabet.
  for (const std::string& name : names) seen.insert(name.end() - 6, name.end());
  EXPECT_EQ(seen, std::set<char>(kTempNameAlphabet.begin(), kTempNameAlphabet.end()));
}

TEST(MkdtempTest, FailedMkdirGivesNullAndKeepsTheDrawnName) {
  ScratchDir scratch;
  // The parent directory "missing" is never made, so mkdir fails whatever name is drawn.
  const std::string prefix = scratch / "missing/d.";
  std::string text = prefix + "XXXXXX";
  EXPECT_EQ(launcher::mkdtemp(text.data()), nullptr);
  EXPECT_NE(text, prefix + "XXXXXX");
  for (std::size_t i = prefix.size(); i < text.size(); ++i) EXPECT_TRUE(InAlphabet(text[i]));
  EXPECT_EQ(EntryCount(scratch.path()), 0u);
}

class BaseDirTest : public ::testing::Test {
 protected:
  // TMPDIR is removed, not restored, so later tests run without it.
  void TearDown() override { unsetenv("TMPDIR"); }
  ScratchDir scratch_;
};

TEST_F(BaseDirTest, TmpdirIsTakenOnlyWhenItNamesADirectory) {
  const std::string dir = scratch_ / "dir";
  const std::string file = scratch_ / "file";
  const std::string link = scratch_ / "link";
  const std::string dangling = scratch_ / "dangling";
  fs::create_directory(dir);
  {
    FILE* f = fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
  }
  fs::create_directory_symlink(dir, link);
  fs::create_symlink(scratch_ / "nowhere", dangling);
  // The pointers in value borrow from the strings above, which outlive the loop. A link to a
  // directory is expected back as given, not resolved, and "/tmp/" keeps its slash.
  const struct {
    const char* value;
    std::string expected;
  } cases[] = {
      {nullptr, "/tmp"},          {"", "/tmp"},       {file.c_str(), "/tmp"}, {"/dev/null", "/tmp"},
      {dangling.c_str(), "/tmp"}, {dir.c_str(), dir}, {link.c_str(), link},   {"/tmp/", "/tmp/"},
  };
  for (const auto& c : cases) {
    if (c.value == nullptr) {
      unsetenv("TMPDIR");
    } else {
      // The 1 lets each row overwrite the value that the row before it left.
      setenv("TMPDIR", c.value, 1);
    }
    EXPECT_EQ(ChooseBaseDir(), c.expected) << (c.value ? c.value : "(unset)");
  }
}

TEST(TempDirPathTest, RelativeBaseAnchoredAtTheWorkingDirectory) {
  ScratchDir scratch;
  ASSERT_EQ(chdir(scratch.path().c_str()), 0);
  const std::string cwd = scratch.path();
  // The base is joined with a slash even when it ends in one, hence "/tmp//orvanta.XXXXXX". The
  // "%s%d" row shows that a base is never read as a format string.
  const struct {
    const char* base;
    std::string path;
  } cases[] = {
      {"/tmp", "/tmp/orvanta.XXXXXX"},
      {"/tmp/", "/tmp//orvanta.XXXXXX"},
      {"work/tmp", cwd + "/work/tmp/orvanta.XXXXXX"},
      {"%s%d", cwd + "/%s%d/orvanta.XXXXXX"},
  };
  for (const auto& c : cases) {
    char* path = MakeTempDirPath(c.base);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path, c.path) << c.base;
    // The caller owns the returned path and releases it with free.
    free(path);
  }
  ASSERT_EQ(chdir("/"), 0);
}

// Past 1024 bytes the start directory is unknown to g_StartDir, but a relative
// base is still anchored at it, so the tree stays reachable after the change
// back at exit.
TEST(TempDirPathTest, LongWorkingDirectoryStillAnchorsARelativeBase) {
  ScratchDir scratch;
  ASSERT_EQ(chdir(scratch.path().c_str()), 0);
  const std::string level(200, 'd');
  std::string cwd = scratch.path();
  // Six levels of 201 bytes each, slash included, add 1206 bytes to the path. Entering them one by
  // one keeps every single mkdir and chdir argument short.
  for (int i = 0; i < 6; ++i) {
    ASSERT_EQ(mkdir(level.c_str(), 0700), 0);
    ASSERT_EQ(chdir(level.c_str()), 0);
    cwd += "/" + level;
  }
  // Leaves "rel" in g_StartDir, so the full path expected below cannot have been built from it.
  ASSERT_EQ(RecordStartDir("rel"), 0);
  char* path = MakeTempDirPath("rel");
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path, cwd + "/rel/orvanta.XXXXXX");
  free(path);
  ASSERT_EQ(chdir("/"), 0);
}

TEST(StartDirTest, RecordsTheWorkingDirectory) {
  ScratchDir scratch;
  ASSERT_EQ(chdir(scratch.path().c_str()), 0);
  // 1 means that the working directory itself was recorded; the base passed in is then not used.
  EXPECT_EQ(RecordStartDir("/tmp"), 1);
  EXPECT_STREQ(g_StartDir, scratch.path().c_str());
  ASSERT_EQ(chdir("/"), 0);
}

// A working directory whose path does not fit in 1024 bytes.
TEST(StartDirTest, TooLongAWorkingDirectoryRecordsTheBase) {
  ScratchDir scratch;
  ASSERT_EQ(chdir(scratch.path().c_str()), 0);
  const std::string level(200, 'd');
  for (int i = 0; i < 6; ++i) {
    ASSERT_EQ(mkdir(level.c_str(), 0700), 0);
    ASSERT_EQ(chdir(level.c_str()), 0);
  }
  EXPECT_EQ(RecordStartDir("/some/base"), 0);
  EXPECT_STREQ(g_StartDir, "/some/base");
  // A base longer than the buffer is cut to kStartDirSize - 1 characters, which leaves room for
  // the terminating NUL.
  const std::string longBase(2000, 'b');
  EXPECT_EQ(RecordStartDir(longBase.c_str()), 0);
  EXPECT_EQ(std::string(g_StartDir), longBase.substr(0, kStartDirSize - 1));
  ASSERT_EQ(chdir("/"), 0);
}

}  // namespace
