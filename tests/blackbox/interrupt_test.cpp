// SIGINT at every phase of a run, from outside (to the launcher alone, or to
// its whole process group like a terminal's Ctrl-C) and from inside at an
// exact call (the fault shim raising it): the run ends with status 1, or with
// the script's own status once that was waited for; nothing is left behind,
// no process outlives its bound, nothing hangs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/blackbox/sandbox.h"
#include "tests/blackbox/texts.h"
#include "tests/support/files.h"

namespace bb {

using support::ReadFile;
namespace {

using std::chrono::milliseconds;

struct InterruptCase {
  std::string name;
  const char* launcher;
  std::vector<std::string> shim;  // settings that make the shim raise SIGINT
  std::vector<Interrupt> fromOutside;
  std::vector<std::string> env;
  std::set<int> statuses;      // allowed exit statuses
  milliseconds linger{3000};   // how long children may outlive the launcher
  double launcherSeconds = 5;  // by when the launcher itself must have ended
};
void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.name; }

Interrupt AfterMs(int ms, bool group) { return {Interrupt::When::AfterMs, ms, "", group}; }
Interrupt WhenScriptStarted(bool group) {
  return {Interrupt::When::FileExists, 0, "rec/started", group};
}

std::vector<InterruptCase> InterruptCases() {
  std::vector<InterruptCase> v;
  // From inside, at exact points.
  v.push_back(
      {"before_the_directory_at_getcwd", BB_LAUNCHER_RECORD, {"FAULT_CALL=getcwd"}, {}, {}, {1}});
  v.push_back({"right_after_mkdir", BB_LAUNCHER_RECORD, {"FAULT_CALL=mkdir"}, {}, {}, {1}});
  v.push_back({"at_the_pipe", BB_LAUNCHER_RECORD, {"FAULT_CALL=pipe"}, {}, {}, {1}});
  v.push_back({"right_after_the_first_fork", BB_LAUNCHER_BIG, {"FAULT_CALL=fork"}, {}, {}, {1}});
  v.push_back({"during_decoding",
               BB_LAUNCHER_BIG,
               {"FAULT_CALL=write", "FAULT_AFTER=fork", "FAULT_NTH=3"},
               {},
               {},
               {1}});
  v.push_back({"twice_during_decoding",
               BB_LAUNCHER_BIG,
               {"FAULT_CALL=write", "FAULT_AFTER=fork", "FAULT_NTH=3", "FAULT_TIMES=2"},
               {},
               {},
               {1}});
  // The script's argument vector: the name, one argument, --lzma= and the null.
  std::string argvSize = "FAULT_SIZE=";
  argvSize += std::to_string(4 * sizeof(char*));
  v.push_back({"while_building_the_arguments",
               BB_LAUNCHER_RECORD,
               {"FAULT_CALL=alloc", "FAULT_AFTER=fork", argvSize},
               {},
               {},
               {1}});
  v.push_back({"right_after_the_second_fork",
               BB_LAUNCHER_RECORD,
               {"FAULT_CALL=fork", "FAULT_NTH=2"},
               {},
               {},
               {1}});
  // The clean-up after a normal end: it must finish once, whatever comes.
  v.push_back(
      {"during_cleanup", BB_LAUNCHER_RECORD, {"FAULT_CALL=unlink"}, {}, {"BB_STATUS=3"}, {3, 1}});
  v.push_back({"twice_during_cleanup",
               BB_LAUNCHER_BIG,
               {"FAULT_CALL=unlink", "FAULT_TIMES=2"},
               {},
               {"BB_STATUS=3"},
               {3, 1}});
  v.push_back({"during_cleanup_of_an_interrupted_run",
               BB_LAUNCHER_RECORD,
               {"FAULT_CALL=unlink"},
               {WhenScriptStarted(false)},
               {"BB_SLEEP=2"},
               {1},
               milliseconds(5000)});
  // From outside.
  for (bool group : {false, true}) {
    const std::string who = group ? "_to_group" : "_to_launcher";
    // The extraction child sleeps on through an interrupt sent to the
    // launcher alone; it may outlive it by the rest of the pause.
    v.push_back({"during_the_pause" + who,
                 BB_LAUNCHER_RECORD_PAUSED,
                 {},
                 {AfterMs(1000, group)},
                 {},
                 {1},
                 milliseconds(group ? 3000 : 13000),
                 3});
    v.push_back({"while_the_script_runs" + who,
                 BB_LAUNCHER_RECORD,
                 {},
                 {WhenScriptStarted(group)},
                 {"BB_SLEEP=3"},
                 {1},
                 milliseconds(6000),
                 2.5});
    v.push_back({"twice_while_the_script_runs" + who,
                 BB_LAUNCHER_RECORD,
                 {},
                 {WhenScriptStarted(group), AfterMs(0, group)},
                 {"BB_SLEEP=3"},
                 {1},
                 milliseconds(6000),
                 2.5});
  }
  return v;
}

class Interrupted : public testing::TestWithParam<InterruptCase> {};

TEST_P(Interrupted, EndsCleanly) {
  const InterruptCase& c = GetParam();
  Sandbox box;
  Launch r = box.MakeLaunch(c.launcher, {"--install_path=/opt/u"});
  for (const auto& e : c.env) r.env.push_back(e);
  const std::string log = box.scratch.path() + "/fault.log";
  if (!c.shim.empty()) {
    std::vector<std::string> settings = c.shim;
    settings.push_back("FAULT_ACTION=sigint");
    PreloadShim(r, log, settings);
  }
  r.interrupts = c.fromOutside;
  for (auto& i : r.interrupts)
    if (i.when == Interrupt::When::FileExists) i.what = box.scratch.path() + "/" + i.what;
  r.linger = c.linger;
  r.timeout = std::chrono::seconds(30);
  Outcome o = RunLauncher(r);

  ASSERT_FALSE(o.timedOut) << o.Describe();
  if (!c.shim.empty()) {
    ASSERT_FALSE(ReadFile(log).empty()) << "the shim never raised SIGINT\n" << o.Describe();
  }
  EXPECT_EQ(o.interruptsSent, static_cast<int>(c.fromOutside.size())) << o.Describe();
  EXPECT_TRUE(c.statuses.count(o.ExitCode())) << o.Describe();
  // An interrupted run says nothing of its own: a failure line, which always
  // ends with the closing text, would mean that the interrupt was lost and the
  // run failed on its own. A script started before the interrupt, or started
  // while the tree goes, may still complain on its own account.
  EXPECT_EQ(o.err.find(kUtf8.closing), std::string::npos) << o.Describe();
  EXPECT_LT(o.seconds, c.launcherSeconds) << "the launcher did not end promptly\n" << o.Describe();
  EXPECT_FALSE(o.groupLeft) << o.Describe();
  EXPECT_EQ(box.Leftovers(), std::vector<std::string>{}) << o.Describe();
}

INSTANTIATE_TEST_SUITE_P(Phases, Interrupted, testing::ValuesIn(InterruptCases()),
                         [](const auto& p) { return p.param.name; });

// Interrupts at random instants over many runs. A run interrupted before it
// installed its handler dies by SIGINT, which is fine as long as nothing is
// left; a script killed by the group's SIGINT and waited for gives 130.
TEST(InterruptStress, RandomInstants) {
  std::random_device seedSource;
  const unsigned seed = seedSource();
  std::mt19937 random(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));

  Sandbox box;
  Outcome plain = RunLauncher(box.MakeLaunch(BB_LAUNCHER_BIG));
  ASSERT_EQ(plain.ExitCode(), 0) << plain.Describe();
  const int spanMs = std::max(50, static_cast<int>(plain.seconds * 1000 * 1.2));

  for (int i = 0; i < 40; ++i) {
    Launch r = box.MakeLaunch(BB_LAUNCHER_BIG);
    const bool group = i % 2 == 1;
    r.interrupts = {AfterMs(std::uniform_int_distribution<int>(0, spanMs)(random), group)};
    r.timeout = std::chrono::seconds(20);
    Outcome o = RunLauncher(r);
    SCOPED_TRACE("run " + std::to_string(i) + (group ? " (group)" : " (launcher)"));
    ASSERT_FALSE(o.timedOut) << o.Describe();
    const bool allowed = o.ExitCode() == 1 || o.ExitCode() == 0 || o.ExitCode() == 128 + SIGINT ||
                         o.TermSignal() == SIGINT;
    EXPECT_TRUE(allowed) << o.Describe();
    EXPECT_FALSE(o.groupLeft) << o.Describe();
    ASSERT_EQ(box.Leftovers(), std::vector<std::string>{}) << o.Describe();
  }
}

}  // namespace
}  // namespace bb
