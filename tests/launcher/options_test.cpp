// Which argument decides the command line, examined in process.

#include "launcher/options.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Case {
  std::vector<std::string> args;  // after argument 0
  OptionVerdict verdict;
};

// An install path with a value decides nothing and lets the scan go on; a help option or an
// unacceptable argument ends it. Hence "-h", "bogus" is help, but "bogus", "-h" is rejected. The
// value needs at least one character: "--install_path=" is rejected, while "--install_path==v"
// passes with "=v" as its value. A value of "-h" does not count as a help request.
const Case kCases[] = {
    {{}, OptionVerdict::kRun},
    {{"-h"}, OptionVerdict::kHelp},
    {{"--help"}, OptionVerdict::kHelp},
    {{"-h", "-h"}, OptionVerdict::kHelp},
    {{"--help", "-h"}, OptionVerdict::kHelp},
    {{"-h", "bogus"}, OptionVerdict::kHelp},
    {{"--install_path=x", "-h"}, OptionVerdict::kHelp},
    {{"--install_path==-a b", "--install_path=/opt", "--help"}, OptionVerdict::kHelp},
    {{"--install_path=x"}, OptionVerdict::kRun},
    {{"--install_path==v", "--install_path=-h", "--install_path= a b "}, OptionVerdict::kRun},
    {{"--install_path="}, OptionVerdict::kRejected},
    {{"--install_path"}, OptionVerdict::kRejected},
    {{"--INSTALL_PATH=x"}, OptionVerdict::kRejected},
    {{"--install-path=x"}, OptionVerdict::kRejected},
    {{"--install_path=x", "-x"}, OptionVerdict::kRejected},
    {{"-H"}, OptionVerdict::kRejected},
    {{"--HELP"}, OptionVerdict::kRejected},
    {{"-hx"}, OptionVerdict::kRejected},
    {{"-h=1"}, OptionVerdict::kRejected},
    {{"--help=1"}, OptionVerdict::kRejected},
    {{""}, OptionVerdict::kRejected},
    {{"-"}, OptionVerdict::kRejected},
    {{"--", "-h"}, OptionVerdict::kRejected},
    {{"bogus", "-h"}, OptionVerdict::kRejected},
    {{"--install_path=x", "bogus", "--help"}, OptionVerdict::kRejected},
};

// Brackets keep an empty argument visible in a failure message, as [], and show where spaces
// belong.
std::string Shown(const std::vector<std::string>& args) {
  std::string shown;
  for (const std::string& a : args) shown += "[" + a + "]";
  return shown;
}

TEST(ExamineOptionsTest, FirstDecidingArgumentWins) {
  for (const Case& c : kCases) {
    std::vector<std::string> strings{"setup"};
    strings.insert(strings.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    // Pointers are taken only once the vector is complete, since growing it could move the strings
    // and leave argv dangling.
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    EXPECT_EQ(ExamineOptions(static_cast<int>(strings.size()), argv.data()), c.verdict)
        << Shown(c.args);
  }
}

// Argument 0 is the program's name, never an option; a null entry ends the
// examination even before argc.
TEST(ExamineOptionsTest, ReadsFromArgumentOneUpToArgcOrANullEntry) {
  char name[] = "-h";
  char bogus[] = "bogus";
  char help[] = "--help";
  // Argument 0 is spelled like the help option, so reading it by mistake would give kHelp instead
  // of kRun.
  char* onlyName[] = {name, nullptr};
  EXPECT_EQ(ExamineOptions(1, onlyName), OptionVerdict::kRun);
  // argc claims three entries, but the null at index 1 ends the scan; going on to "bogus" would
  // give kRejected.
  char* nullFirst[] = {name, nullptr, bogus, nullptr};
  EXPECT_EQ(ExamineOptions(3, nullFirst), OptionVerdict::kRun);
  char* pastArgc[] = {name, help, bogus, nullptr};
  EXPECT_EQ(ExamineOptions(2, pastArgc), OptionVerdict::kHelp);
  // With argc 0 there is not even a name to skip, and the verdict is still kRun.
  EXPECT_EQ(ExamineOptions(0, onlyName), OptionVerdict::kRun);
}

}  // namespace
