// The command line of the shipped executable: which argument decides, the
// exit status, and the usage text byte for byte in both encodings.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/blackbox/texts.h"
#include "tests/launcher/child_process.h"

namespace {

using bb::kEncodings;
using bb::kIso;
using bb::usage;
using launcher_test::ExitedWith;
using launcher_test::RunProgram;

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
  for (const bb::Encoding& encoding : kEncodings) {
    const std::string lang = "LANG=" + std::string(encoding.lang);
    for (const Case& c : kCases) {
      std::vector<std::string> args{"setup"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const auto result = RunProgram(SETUP_PATH, args, {lang});
      std::string shown;
      for (const std::string& a : c.args) shown += "[" + a + "]";
      EXPECT_TRUE(ExitedWith(result, c.rejected ? 1 : 0)) << lang << " " << shown;
      EXPECT_EQ(result.output, usage(*encoding.texts, c.rejected)) << lang << " " << shown;
    }
  }
}

TEST(UsageTest, UnsetLangPrintsTheIsoTable) {
  const auto result = RunProgram(SETUP_PATH, {"setup", "--help"}, {});
  EXPECT_TRUE(ExitedWith(result, 0));
  EXPECT_EQ(result.output, usage(kIso, false));
}

}  // namespace
