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

namespace bb {
namespace {

// Nested directories under base until the path is about `length` bytes long.
std::string deep_path(const std::string& base, size_t length) {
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
  bool argv0_from_value = true;       // the script path starts with the value as given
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
       write_file(b.scratch.path() + "/file", "x");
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
       return Base{b.scratch.path() + "/link", real_path(b.tmp)};
     }},
    {"trailing_slash",
     [](const Sandbox& b) {
       return Base{b.tmp + "/", real_path(b.tmp)};
     }},
    {"percent_signs",
     [](const Sandbox& b) {
       std::string d = b.scratch.dir("p%s%n%d");
       return Base{d, real_path(d)};
     }},
    {"relative",
     [](const Sandbox& b) {
       return Base{"rel", real_path(b.scratch.dir("start/rel")), false};
     }},
    {"relative_with_dots",
     [](const Sandbox& b) {
       return Base{"../start/./rel2/", real_path(b.scratch.dir("start/rel2")), false};
     }},
};

class UsableBase : public testing::TestWithParam<BaseCase> {};

TEST_P(UsableBase, ScriptRunsThereAndTheTreeGoes) {
  Sandbox box;
  Base base = GetParam().make(box);
  Launch r = box.launch(BB_LAUNCHER_RECORD, {"--install_path=/opt/u"});
  if (base.tmpdir)
    set_env(r.env, "TMPDIR", *base.tmpdir);
  else
    unset_env(r.env, "TMPDIR");
  Outcome o = run(r);
  ASSERT_EQ(o.exit_code(), 0) << o.describe();
  EXPECT_EQ(o.err, "");
  Record script = box.script();
  ASSERT_TRUE(script.started) << o.describe();
  EXPECT_EQ(parent_of(script.cwd), base.expected);
  EXPECT_EQ(name_of(script.cwd).rfind("orvanta.", 0), 0u) << script.cwd;
  if (base.argv0_from_value) {
    const std::string& value =
        base.tmpdir && !base.tmpdir->empty() && base.expected != "/tmp" ? *base.tmpdir : "/tmp";
    EXPECT_EQ(script_argv(script).at(0),
              value + "/" + name_of(script.cwd) + std::string(kScriptTail));
  }
  EXPECT_FALSE(exists(script.cwd)) << "left behind: " << script.cwd;
}

INSTANTIATE_TEST_SUITE_P(Cases, UsableBase, testing::ValuesIn(kBases),
                         [](const auto& p) { return std::string(p.param.name); });

// A base that passes as a directory but takes no new directory: the run stops
// with the message, and nothing is tried under /tmp instead.
struct RefusingCase {
  const char* name;
  bool as_nobody;
  std::function<std::string(const Sandbox&)> base;
};
void PrintTo(const RefusingCase& c, std::ostream* os) { *os << c.name; }

const RefusingCase kRefusing[] = {
    {"not_writable_for_the_user", true,
     [](const Sandbox& b) { return b.scratch.dir("roots", 0755); }},
    {"path_too_long", false, [](const Sandbox& b) { return deep_path(b.tmp, 4090); }},
};

class RefusingBase : public testing::TestWithParam<std::tuple<RefusingCase, Encoding>> {};

TEST_P(RefusingBase, EndsWithTheMessage) {
  const auto& [c, enc] = GetParam();
  Sandbox box;
  if (c.as_nobody) box.hand_to_nobody();
  const std::string base = c.base(box);  // made after the hand-over: root's own
  Launch r = box.launch(BB_LAUNCHER_RECORD, {}, enc.lang);
  r.as_nobody = c.as_nobody;
  set_env(r.env, "TMPDIR", base);
  const auto before = list_tree(base);
  Outcome o = run(r);
  EXPECT_EQ(o.exit_code(), 1) << o.describe();
  EXPECT_EQ(o.err, failure_message(*enc.texts, enc.texts->no_temp_dir));
  EXPECT_EQ(o.out, "");
  EXPECT_FALSE(box.script().started);
  EXPECT_EQ(list_tree(base), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusingBase,
                         testing::Combine(testing::ValuesIn(kRefusing),
                                          testing::ValuesIn(kEncodings)),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param).name) + "_" +
                                  std::get<1>(p.param).name;
                         });

// The directory is made but cannot be entered: with the file-creation mask
// 0177 the owner has no search permission, which only root would override.
TEST(TempDir, NotEnterableEndsQuietlyAndIsRemoved) {
  Sandbox box;
  box.hand_to_nobody();
  Launch r = box.launch(BB_LAUNCHER_RECORD);
  r.as_nobody = true;
  r.umask_value = 0177;
  Outcome o = run(r);
  EXPECT_EQ(o.exit_code(), 1) << o.describe();
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out.find(kUtf8.notice), std::string::npos) << o.describe();
  EXPECT_FALSE(box.script().started);
  EXPECT_EQ(box.leftovers(), std::vector<std::string>{});
}

// A start directory whose path does not fit in 1024 bytes: the warning, and
// the base stands in for it.
class UnknownStartDir : public testing::TestWithParam<Encoding> {};

TEST_P(UnknownStartDir, BaseTakesItsPlace) {
  const Encoding& enc = GetParam();
  Sandbox box;
  Launch r = box.launch(BB_LAUNCHER_RECORD, {"--install_path=/opt/u"}, enc.lang);
  r.cwd = deep_path(box.start, 1100);
  Outcome o = run(r);
  EXPECT_EQ(o.exit_code(), 0) << o.describe();
  EXPECT_NE(o.err.find(enc.texts->no_cwd), std::string::npos) << o.describe();
  EXPECT_NE(o.err.find(default_taken(*enc.texts, box.tmp)), std::string::npos) << o.describe();
  Record script = box.script();
  ASSERT_TRUE(script.started);
  EXPECT_EQ(script_argv(script).back(), "--lzma=" + box.tmp);
  EXPECT_EQ(box.leftovers(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Encodings, UnknownStartDir, testing::ValuesIn(kEncodings),
                         [](const auto& p) { return std::string(p.param.name); });

// The same long start directory with a relative TMPDIR: the base is still
// found from inside the tree and at the clean-up, so the script runs and
// nothing is left in it.
TEST(UnknownStartDirRelativeBase, ScriptRunsAndTheTreeGoes) {
  Sandbox box;
  Launch r = box.launch(BB_LAUNCHER_RECORD);
  r.cwd = deep_path(box.start, 1100);
  const std::string base = r.cwd + "/rel";
  ASSERT_EQ(mkdir(base.c_str(), 0755), 0);
  set_env(r.env, "TMPDIR", "rel");
  Outcome o = run(r);
  EXPECT_EQ(o.exit_code(), 0) << o.describe();
  EXPECT_NE(o.err.find(default_taken(kUtf8, "rel")), std::string::npos) << o.describe();
  Record script = box.script();
  ASSERT_TRUE(script.started) << o.describe();
  EXPECT_EQ(parent_of(script.cwd), real_path(base));
  EXPECT_EQ(script_argv(script).back(), "--lzma=rel");
  EXPECT_EQ(list_tree(base), std::vector<std::string>{});
}

// The name must not be the one srand(getpid() ^ time(0)) and rand() would
// draw, which any local user could work out in advance.
TEST(TempDir, NameIsNotDrawnFromPidAndTime) {
  Sandbox box;
  const time_t before = time(nullptr);
  Outcome o = run(box.launch(BB_LAUNCHER_RECORD));
  const time_t after = time(nullptr);
  ASSERT_EQ(o.exit_code(), 0) << o.describe();
  const std::string drawn = name_of(box.script().cwd).substr(std::string("orvanta.").size());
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
