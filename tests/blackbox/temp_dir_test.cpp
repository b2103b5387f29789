// Where the private directory is made (TMPDIR or /tmp), when it cannot be
// made or entered, and a start directory that cannot be recorded.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "launcher/mkdtemp.h"
#include "launcher/temp_dir.h"
#include "tests/blackbox/sandbox.h"
#include "tests/blackbox/texts.h"
#include "tests/support/files.h"

namespace bb {

using support::Exists;
using support::ReadFile;
using support::WriteFile;
namespace {

// Nested directories under base until the path is about `length` bytes long.
std::string DeepPath(const std::string& base, size_t length) {
  std::string path = base;
  int dir = open(base.c_str(), O_PATH | O_DIRECTORY);
  while (path.size() < length) {
    std::string part(std::min<size_t>(200, length - path.size() - 1), 'p');
    mkdirat(dir, part.c_str(), 0755);
    int next = openat(dir, part.c_str(), O_PATH | O_DIRECTORY);
    close(dir);
    dir = next;
    path += "/" + part;
  }
  close(dir);
  return path;
}

struct Base {
  std::optional<std::string> tmpdir;  // the value given; nullopt: unset
  std::string expected;               // the directory it must end up in
  bool argv0FromValue = true;         // the script path starts with the value as given
};

struct BaseCase {
  const char* name;
  std::function<Base(const Sandbox&)> make;
};
void PrintTo(const BaseCase& c, std::ostream* os) { *os << c.name; }

const BaseCase kBases[] = {
    {"unset",
     [](const Sandbox&) {
       return Base{std::nullopt, "/tmp"};
     }},
    {"empty",
     [](const Sandbox&) {
       return Base{"", "/tmp"};
     }},
    {"regular_file",
     [](const Sandbox& b) {
       WriteFile(b.scratch.path() + "/file", "x");
       return Base{b.scratch.path() + "/file", "/tmp"};
     }},
    {"device",
     [](const Sandbox&) {
       return Base{"/dev/null", "/tmp"};
     }},
    {"fifo",
     [](const Sandbox& b) {
       mkfifo((b.scratch.path() + "/fifo").c_str(), 0644);
       return Base{b.scratch.path() + "/fifo", "/tmp"};
     }},
    {"dangling_link",
     [](const Sandbox& b) {
       symlink("nowhere", (b.scratch.path() + "/dangling").c_str());
       return Base{b.scratch.path() + "/dangling", "/tmp"};
     }},
    {"link_to_directory",
     [](const Sandbox& b) {
       symlink(b.tmp.c_str(), (b.scratch.path() + "/link").c_str());
       return Base{b.scratch.path() + "/link", RealPath(b.tmp)};
     }},
    {"trailing_slash",
     [](const Sandbox& b) {
       return Base{b.tmp + "/", RealPath(b.tmp)};
     }},
    {"percent_signs",
     [](const Sandbox& b) {
       std::string d = b.scratch.Dir("p%s%n%d");
       return Base{d, RealPath(d)};
     }},
    {"relative",
     [](const Sandbox& b) {
       return Base{"rel", RealPath(b.scratch.Dir("start/rel")), false};
     }},
    {"relative_with_dots",
     [](const Sandbox& b) {
       return Base{"../start/./rel2/", RealPath(b.scratch.Dir("start/rel2")), false};
     }},
};

class UsableBase : public testing::TestWithParam<BaseCase> {};

TEST_P(UsableBase, ScriptRunsThereAndTheTreeGoes) {
  Sandbox box;
  Base base = GetParam().make(box);
  Launch r = box.MakeLaunch(BB_LAUNCHER_RECORD, {"--install_path=/opt/u"});
  if (base.tmpdir)
    SetEnv(r.env, "TMPDIR", *base.tmpdir);
  else
    UnsetEnv(r.env, "TMPDIR");
  Outcome o = RunLauncher(r);
  ASSERT_EQ(o.ExitCode(), 0) << o.Describe();
  EXPECT_EQ(o.err, "");
  Record script = box.ScriptRecord();
  ASSERT_TRUE(script.started) << o.Describe();
  EXPECT_EQ(ParentOf(script.cwd), base.expected);
  EXPECT_EQ(NameOf(script.cwd).rfind("orvanta.", 0), 0u) << script.cwd;
  if (base.argv0FromValue) {
    const std::string& value =
        base.tmpdir && !base.tmpdir->empty() && base.expected != "/tmp" ? *base.tmpdir : "/tmp";
    EXPECT_EQ(ScriptArgv(script).at(0),
              value + "/" + NameOf(script.cwd) + std::string(kScriptTail));
  }
  EXPECT_FALSE(Exists(script.cwd)) << "left behind: " << script.cwd;
}

INSTANTIATE_TEST_SUITE_P(Cases, UsableBase, testing::ValuesIn(kBases),
                         [](const auto& p) { return std::string(p.param.name); });

// A base that passes as a directory but takes no new directory: the run stops
// with the message, and nothing is tried under /tmp instead.
struct RefusingCase {
  const char* name;
  bool unprivileged;  // run by a user whom permission bits bind
  std::function<std::string(const Sandbox&)> base;
};
void PrintTo(const RefusingCase& c, std::ostream* os) { *os << c.name; }

const RefusingCase kRefusing[] = {
    {"not_writable_for_the_user", true,
     [](const Sandbox& b) { return b.scratch.Dir("read-only", 0555); }},
    {"path_too_long", false, [](const Sandbox& b) { return DeepPath(b.tmp, 4090); }},
};

class RefusingBase : public testing::TestWithParam<std::tuple<RefusingCase, Encoding>> {};

TEST_P(RefusingBase, EndsWithTheMessage) {
  const auto& [c, enc] = GetParam();
  Sandbox box;
  const std::string base = c.base(box);
  Launch r = c.unprivileged ? box.MakeUnprivilegedLaunch(BB_LAUNCHER_RECORD, {}, enc.lang)
                            : box.MakeLaunch(BB_LAUNCHER_RECORD, {}, enc.lang);
  SetEnv(r.env, "TMPDIR", base);
  const auto before = ListTree(base);
  Outcome o = RunLauncher(r);
  EXPECT_EQ(o.ExitCode(), 1) << o.Describe();
  EXPECT_EQ(o.err, FailureMessage(*enc.texts, enc.texts->noTempDir));
  EXPECT_EQ(o.out, "");
  EXPECT_FALSE(box.ScriptRecord().started);
  EXPECT_EQ(ListTree(base), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusingBase,
                         testing::Combine(testing::ValuesIn(kRefusing),
                                          testing::ValuesIn(kEncodings)),
                         kCaseAndEncodingName);

// The directory is made but cannot be entered: with the file-creation mask
// 0177 the owner has no search permission, which only root would override.
TEST(TempDir, NotEnterableEndsQuietlyAndIsRemoved) {
  Sandbox box;
  Launch r = box.MakeUnprivilegedLaunch(BB_LAUNCHER_RECORD);
  r.umaskValue = 0177;
  Outcome o = RunLauncher(r);
  EXPECT_EQ(o.ExitCode(), 1) << o.Describe();
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out.find(kUtf8.notice), std::string::npos) << o.Describe();
  EXPECT_FALSE(box.ScriptRecord().started);
  EXPECT_EQ(box.Leftovers(), std::vector<std::string>{});
}

// A start directory whose path does not fit in 1024 bytes: the warning, and
// the base stands in for it.
class UnknownStartDir : public testing::TestWithParam<Encoding> {};

TEST_P(UnknownStartDir, BaseTakesItsPlace) {
  const Encoding& enc = GetParam();
  Sandbox box;
  Launch r = box.MakeLaunch(BB_LAUNCHER_RECORD, {"--install_path=/opt/u"}, enc.lang);
  r.cwd = DeepPath(box.start, 1100);
  Outcome o = RunLauncher(r);
  EXPECT_EQ(o.ExitCode(), 0) << o.Describe();
  EXPECT_NE(o.err.find(enc.texts->noCwd), std::string::npos) << o.Describe();
  EXPECT_NE(o.err.find(DefaultTaken(*enc.texts, box.tmp)), std::string::npos) << o.Describe();
  Record script = box.ScriptRecord();
  ASSERT_TRUE(script.started);
  EXPECT_EQ(ScriptArgv(script).back(), "--lzma=" + box.tmp);
  EXPECT_EQ(box.Leftovers(), std::vector<std::string>{});
}

// When the temporary path cannot be allocated either, that failure alone is
// reported: the path comes before the start directory.
TEST_P(UnknownStartDir, AFailedPathAllocationIsAllThatIsSaid) {
  const Encoding& enc = GetParam();
  Sandbox box;
  Launch r = box.MakeLaunch(BB_LAUNCHER_RECORD, {"--install_path=/opt/u"}, enc.lang);
  r.cwd = DeepPath(box.start, 1100);
  const std::string log = box.scratch.path() + "/fault.log";
  const size_t pathSize = box.tmp.size() + 16;  // base + "/orvanta.XXXXXX" + NUL
  PreloadShim(r, log, {"FAULT_CALL=alloc", "FAULT_SIZE=" + std::to_string(pathSize)});
  Outcome o = RunLauncher(r);
  ASSERT_NE(ReadFile(log).find(" alloc "), std::string::npos) << "the path was never allocated\n"
                                                              << o.Describe();
  EXPECT_EQ(o.ExitCode(), 1) << o.Describe();
  EXPECT_EQ(o.err, FailureMessage(*enc.texts, enc.texts->noMemory));
  EXPECT_EQ(o.out, "");
  EXPECT_FALSE(box.ScriptRecord().started);
  EXPECT_EQ(box.Leftovers(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Encodings, UnknownStartDir, testing::ValuesIn(kEncodings),
                         [](const auto& p) { return std::string(p.param.name); });

// The same long start directory with a relative TMPDIR: the base is still
// found from inside the tree and at the clean-up, so the script runs and
// nothing is left in it.
TEST(UnknownStartDirRelativeBase, ScriptRunsAndTheTreeGoes) {
  Sandbox box;
  Launch r = box.MakeLaunch(BB_LAUNCHER_RECORD);
  r.cwd = DeepPath(box.start, 1100);
  const std::string base = r.cwd + "/rel";
  ASSERT_EQ(mkdir(base.c_str(), 0755), 0);
  SetEnv(r.env, "TMPDIR", "rel");
  Outcome o = RunLauncher(r);
  EXPECT_EQ(o.ExitCode(), 0) << o.Describe();
  EXPECT_NE(o.err.find(DefaultTaken(kUtf8, "rel")), std::string::npos) << o.Describe();
  Record script = box.ScriptRecord();
  ASSERT_TRUE(script.started) << o.Describe();
  EXPECT_EQ(ParentOf(script.cwd), RealPath(base));
  EXPECT_EQ(ScriptArgv(script).back(), "--lzma=rel");
  EXPECT_EQ(ListTree(base), std::vector<std::string>{});
}

// The name must not be the one srand(getpid() ^ time(0)) and rand() would
// draw, which any local user could work out in advance.
TEST(TempDir, NameIsNotDrawnFromPidAndTime) {
  Sandbox box;
  const time_t before = time(nullptr);
  Outcome o = RunLauncher(box.MakeLaunch(BB_LAUNCHER_RECORD));
  const time_t after = time(nullptr);
  ASSERT_EQ(o.ExitCode(), 0) << o.Describe();
  const std::string drawn = NameOf(box.ScriptRecord().cwd).substr(std::string("orvanta.").size());
  for (time_t t = before - 1; t <= after + 1; ++t) {
    srand(static_cast<unsigned>(o.pid) ^ static_cast<unsigned>(t));
    std::string predicted;
    for (int i = 0; i < 6; ++i)
      predicted += kTempNameAlphabet[static_cast<size_t>(rand()) % kTempNameAlphabet.size()];
    EXPECT_NE(drawn, predicted) << "the name follows from the pid and the time";
  }
}

}  // namespace
}  // namespace bb
