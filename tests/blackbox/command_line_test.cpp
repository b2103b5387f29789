// The command line as the user meets it: help, rejection, and the arguments
// that let the run go on, in both encodings.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/blackbox/sandbox.h"
#include "tests/blackbox/texts.h"

namespace bb {
namespace {

enum class Ends { Help, Rejected, Runs };

struct CommandLineCase {
  const char* name;
  std::vector<std::string> args;
  Ends ends;
};
void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

// Which argument decides is examined in process (tests/launcher); these rows
// check what only the executable shows: the usage bytes and the status of
// each verdict, nothing made before it, and arguments passed on unchanged.
const CommandLineCase kCommandLines[] = {
    {"short_help", {"-h"}, Ends::Help},
    {"long_help", {"--help"}, Ends::Help},
    {"help_after_accepted", {"--install_path=/opt/u", "-h"}, Ends::Help},
    {"bad_decides_before_help", {"--bogus", "-h"}, Ends::Rejected},
    {"install_path_without_value", {"--install_path="}, Ends::Rejected},
    {"empty_argument", {""}, Ends::Rejected},
    {"no_arguments", {}, Ends::Runs},
    {"odd_values", {"--install_path==v", "--install_path=-h", "--install_path= a b "}, Ends::Runs},
};

class CommandLine : public testing::TestWithParam<std::tuple<CommandLineCase, Encoding>> {};

TEST_P(CommandLine, EndsAsItShould) {
  const auto& [c, enc] = GetParam();
  Sandbox box;
  Outcome o = RunLauncher(box.MakeLaunch(BB_LAUNCHER_RECORD, c.args, enc.lang));
  ASSERT_FALSE(o.timedOut) << o.Describe();
  EXPECT_EQ(o.err, "") << o.Describe();
  Record script = box.ScriptRecord();
  switch (c.ends) {
    case Ends::Help:
    case Ends::Rejected:
      EXPECT_EQ(o.ExitCode(), c.ends == Ends::Help ? 0 : 1) << o.Describe();
      EXPECT_EQ(o.out, Usage(*enc.texts, c.ends == Ends::Rejected));
      EXPECT_FALSE(script.started) << "the run went on";
      EXPECT_TRUE(box.Leftovers().empty()) << "a temporary directory was made";
      break;
    case Ends::Runs: {
      EXPECT_EQ(o.ExitCode(), 0) << o.Describe();
      EXPECT_EQ(o.out, NoticeBlock(*enc.texts) + "script output\n");
      ASSERT_TRUE(script.started) << o.Describe();
      auto argv = ScriptArgv(script);
      ASSERT_EQ(argv.size(), c.args.size() + 2);
      EXPECT_EQ(std::vector<std::string>(argv.begin() + 1, argv.end() - 1), c.args);
      EXPECT_EQ(argv.back(), "--lzma=" + RealPath(box.start));
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLine,
                         testing::Combine(testing::ValuesIn(kCommandLines),
                                          testing::ValuesIn(kEncodings)),
                         kCaseAndEncodingName);

// Which table LANG selects, seen in the usage text.
struct LangCase {
  const char* name;
  const char* lang;  // nullptr: unset
  const Texts* texts;
};
void PrintTo(const LangCase& c, std::ostream* os) { *os << c.name; }

const LangCase kLangs[] = {
    {"unset", nullptr, &kIso},
    {"empty", "", &kIso},
    {"utf8_upper", "fr_FR.UTF-8", &kUtf8},
    {"utf8_lower", "fr_FR.utf8", &kUtf8},
    {"utf_mixed", "C.Utf-8", &kUtf8},
    {"iso", "fr_FR.ISO-8859-1", &kIso},
    {"ut_at_end", "fr_FR.ut", &kIso},
};

class LangTable : public testing::TestWithParam<LangCase> {};

TEST_P(LangTable, PicksTheEncodingOfTheUsageText) {
  Sandbox box;
  Launch r = box.MakeLaunch(BB_LAUNCHER_RECORD, {"--help"});
  if (GetParam().lang == nullptr)
    UnsetEnv(r.env, "LANG");
  else
    SetEnv(r.env, "LANG", GetParam().lang);
  Outcome o = RunLauncher(r);
  EXPECT_EQ(o.ExitCode(), 0) << o.Describe();
  EXPECT_EQ(o.out, Usage(*GetParam().texts, false));
}

INSTANTIATE_TEST_SUITE_P(Values, LangTable, testing::ValuesIn(kLangs),
                         [](const auto& p) { return std::string(p.param.name); });

// The usage text going nowhere changes neither the status nor the run: the
// launcher is not killed by SIGPIPE.
TEST(CommandLineOutput, UsageIntoAPipeWithoutReaderKeepsTheStatus) {
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {{{"-h"}, 0}, {{"--bad"}, 1}};
  for (const auto& c : cases) {
    Sandbox box;
    Launch r = box.MakeLaunch(BB_LAUNCHER_RECORD, c.args);
    r.stdoutReaderGone = true;
    Outcome o = RunLauncher(r);
    EXPECT_EQ(o.ExitCode(), c.status) << c.args[0] << ": " << o.Describe();
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(box.Leftovers().empty()) << "a temporary directory was made";
  }
}

TEST(CommandLineName, ProgramNameIsNeverExamined) {
  Sandbox box;
  Launch r = box.MakeLaunch(BB_LAUNCHER_RECORD);
  r.argv0 = "-h";
  Outcome o = RunLauncher(r);
  EXPECT_EQ(o.ExitCode(), 0) << o.Describe();
  EXPECT_TRUE(box.ScriptRecord().started)
      << "\"-h\" as the program's name was taken for a help request";
}

}  // namespace
}  // namespace bb
