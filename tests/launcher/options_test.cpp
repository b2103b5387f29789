// The command line of the shipped executable: which argument decides, the
// exit status, and the usage text byte for byte in both encodings.

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/launcher/child_process.h"

namespace {

using launcher_test::ExitedWith;
using launcher_test::RunProgram;

struct Encoding {
  const char* lang;
  std::string_view nbsp;
  std::string_view eAcute;
};

constexpr Encoding kEncodings[] = {
    {"LANG=fr_FR.UTF-8", "\xc2\xa0", "\xc3\xa9"},
    {"LANG=C", "\xa0", "\xe9"},
};

std::string Usage(const Encoding& e, bool rejected) {
  std::string text;
  if (rejected) text += "\nUtilisation d'une option incorrecte.";
  text += "\nOptions prises en charge" + std::string(e.nbsp) + ":\n";
  text += "\t[--install_path=<DIR>]: Pour installer Ulvek Lumena dans le r" + std::string(e.eAcute) +
          "pertoire <DIR>.\n";
  text += "\t[-h | --help]: Pour afficher ce message d'aide\n\n";
  return text;
}

struct Case {
  std::vector<std::string> args;  // after argument 0
  bool rejected;                  // else a help request decides
};

const Case kCases[] = {
    {{"-h"}, false},
    {{"--help"}, false},
    {{"-h", "-h"}, false},
    {{"--help", "-h"}, false},
    {{"-h", "bogus"}, false},
    {{"--install_path=x", "-h"}, false},
    {{"--install_path==-a b", "--install_path=/opt", "--help"}, false},
    {{"--install_path="}, true},
    {{"--install_path"}, true},
    {{"--INSTALL_PATH=x"}, true},
    {{"--install-path=x"}, true},
    {{"-H"}, true},
    {{"--HELP"}, true},
    {{"-hx"}, true},
    {{"--help=1"}, true},
    {{""}, true},
    {{"-"}, true},
    {{"--"}, true},
    {{"bogus", "-h"}, true},
    {{"--install_path=x", "bogus", "--help"}, true},
};

TEST(UsageTest, FirstDecidingArgumentWinsAndUsageIsExact) {
  for (const Encoding& encoding : kEncodings) {
    for (const Case& c : kCases) {
      std::vector<std::string> args{"setup"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const auto result = RunProgram(SETUP_PATH, args, {encoding.lang});
      std::string shown;
      for (const std::string& a : c.args) shown += "[" + a + "]";
      EXPECT_TRUE(ExitedWith(result, c.rejected ? 1 : 0)) << encoding.lang << " " << shown;
      EXPECT_EQ(result.output, Usage(encoding, c.rejected)) << encoding.lang << " " << shown;
    }
  }
}

TEST(UsageTest, UnsetLangPrintsTheIsoTable) {
  const auto result = RunProgram(SETUP_PATH, {"setup", "--help"}, {});
  EXPECT_TRUE(ExitedWith(result, 0));
  EXPECT_EQ(result.output, Usage(kEncodings[1], false));
}

}  // namespace
