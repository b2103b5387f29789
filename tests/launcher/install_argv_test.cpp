#include "launcher/install_argv.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<std::string> InstallArgv() {
  std::vector<std::string> args;
  for (char** entry = g_InstallArgv; *entry != nullptr; ++entry) args.emplace_back(*entry);
  return args;
}

TEST(InstallArgvTest, ScriptPathThenArgumentsThenLzma) {
  char* path = MakeScriptPath("/tmp/orvanta.aB3xYz");
  ASSERT_NE(path, nullptr);
  EXPECT_STREQ(path, "/tmp/orvanta.aB3xYz/UlvekLumena/INSTALL");

  char self[] = "./setup";
  char arg1[] = "--install_path=/opt/a b";
  char arg2[] = "--install_path==";
  const struct {
    std::vector<char*> argv;  // argc entries, then the null end
    std::vector<std::string> expected;
  } cases[] = {
      {{self, nullptr}, {path, "--lzma=/home/user"}},
      {{self, arg1, arg2, nullptr}, {path, arg1, arg2, "--lzma=/home/user"}},
      // An empty vector: nothing is copied, not even the script path, and
      // "--lzma=" comes first.
      {{nullptr}, {"--lzma=/home/user"}},
  };
  for (const auto& c : cases) {
    const int argc = static_cast<int>(c.argv.size()) - 1;
    ASSERT_EQ(MakeInstallArgv(path, "/home/user", argc, c.argv.data()), 1);
    EXPECT_EQ(InstallArgv(), c.expected);
    EXPECT_NE(g_InstallArgv[0], path);  // copies, not the caller's strings
    FreeInstallArgv();
  }
  free(path);
}

}  // namespace
