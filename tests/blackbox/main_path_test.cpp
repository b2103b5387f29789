// The whole run on a sound payload: what the install script and tar are
// given, the exit status the run ends with, and the shipped pause.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/blackbox/sandbox.h"
#include "tests/blackbox/texts.h"
#include "tests/support/files.h"

namespace bb {

using support::Exists;
using support::ReadFile;
using support::WriteFile;
namespace {

TEST(MainPath, ScriptAndTarGetExactlyWhatTheyShould) {
  Sandbox box;
  const std::vector<std::string> args = {"--install_path=/opt/ulvek lumena", "--install_path=x",
                                         "--install_path=--lzma=no"};
  Launch r = box.MakeLaunch(BB_LAUNCHER_RECORD, args);
  SetEnv(r.env, "PATH", PathWithTar("recording"));
  SetEnv(r.env, "BB_ODD", "a b\tc'd\"e");
  // Inherited descriptors, 3 among them, on a file that nothing else opens, so
  // that a leak shows by its target as well as by its number.
  const std::string inherited = box.scratch.path() + "/inherited";
  WriteFile(inherited, "");
  r.extraFds = {3, 5, 4000};
  r.extraFdFile = inherited;
  r.nofile = rlim_t{1} << 20;
  struct rlimit lim {};
  getrlimit(RLIMIT_NOFILE, &lim);
  if (lim.rlim_max < *r.nofile) {
    std::cout << "note: RLIMIT_NOFILE cannot be raised above " << lim.rlim_max << " here\n";
  }
  Outcome o = RunLauncher(r);

  ASSERT_EQ(o.ExitCode(), 0) << o.Describe();
  EXPECT_EQ(o.err, "");
  // Standard output is a pipe here: the notice must still come first.
  EXPECT_EQ(o.out, NoticeBlock(kUtf8) + "script output\n");

  Record script = box.ScriptRecord();
  ASSERT_TRUE(script.started);
  const std::string temp = script.cwd;
  EXPECT_EQ(ParentOf(temp), RealPath(box.tmp));
  EXPECT_TRUE(IsTempName(NameOf(temp))) << temp;
  EXPECT_EQ(script.mode, "700");
  std::vector<std::string> expectedArgv = {box.tmp + "/" + NameOf(temp) + std::string(kScriptTail)};
  expectedArgv.insert(expectedArgv.end(), args.begin(), args.end());
  expectedArgv.push_back("--lzma=" + RealPath(box.start));
  EXPECT_EQ(ScriptArgv(script), expectedArgv);
  EXPECT_EQ(script.environ, r.env) << "the environment was changed";
  EXPECT_EQ(StrayFds(script, "INSTALL"), std::vector<int>{})
      << "descriptors leaked into the script";
  EXPECT_EQ(FdsOn(script, inherited), std::vector<int>{}) << "inherited descriptors in the script";
  EXPECT_EQ(script.fds[0], "/dev/null");
  EXPECT_EQ(script.fds[1].rfind("pipe:", 0), 0u) << script.fds[1];
  EXPECT_EQ(script.fds[2].rfind("pipe:", 0), 0u) << script.fds[2];
  EXPECT_FALSE(DeafTo(script, SIGINT)) << ReadFile(box.rec + "/signals");
  EXPECT_FALSE(DeafTo(script, SIGPIPE)) << ReadFile(box.rec + "/signals");
  EXPECT_FALSE(DeafTo(script, SIGXFSZ)) << ReadFile(box.rec + "/signals");

  Record tar = box.TarRecord();
  ASSERT_TRUE(tar.started);
  EXPECT_EQ(std::vector<std::string>(tar.cmdline.begin() + 2, tar.cmdline.end()),
            (std::vector<std::string>{"-xf", "-"}));
  EXPECT_EQ(NameOf(tar.cmdline.at(1)), "tar");
  EXPECT_EQ(tar.cwd, temp);
  EXPECT_EQ(tar.environ, r.env);
  EXPECT_EQ(StrayFds(tar, "/tar"), std::vector<int>{}) << "descriptors leaked into tar";
  EXPECT_EQ(FdsOn(tar, inherited), std::vector<int>{}) << "inherited descriptors in tar";
  EXPECT_EQ(tar.fds[0].rfind("pipe:", 0), 0u) << tar.fds[0];
  EXPECT_EQ(tar.fds[1], "/dev/null");
  EXPECT_EQ(tar.fds[2], "/dev/null");
  EXPECT_FALSE(DeafTo(tar, SIGINT)) << ReadFile(box.tarRec + "/signals");
  EXPECT_FALSE(DeafTo(tar, SIGPIPE)) << ReadFile(box.tarRec + "/signals");
  EXPECT_FALSE(DeafTo(tar, SIGXFSZ)) << ReadFile(box.tarRec + "/signals");

  EXPECT_EQ(box.Leftovers(), std::vector<std::string>{}) << "the tree was not removed";
}

// The run ends with the install script's own status (128 + N for signal N),
// and a script that cannot be started fails the run with the installation
// error, in the table's encoding.
struct StatusCase {
  const char* name;
  const char* launcher;
  std::vector<std::string> env;
  int status;
  bool scriptRuns;
  Encoding encoding = kUtf8Encoding;
};
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

const StatusCase kStatuses[] = {
    {"script_succeeds", BB_LAUNCHER_RECORD, {}, 0, true},
    // Nothing of the launcher's: the status alone does not tell it from a
    // script that could not start.
    {"script_exits_1", BB_LAUNCHER_RECORD, {"BB_STATUS=1"}, 1, true},
    {"script_exits_3", BB_LAUNCHER_RECORD, {"BB_STATUS=3"}, 3, true},
    {"script_exits_255", BB_LAUNCHER_RECORD, {"BB_STATUS=255"}, 255, true},
    {"script_killed_by_term", BB_LAUNCHER_RECORD, {"BB_SIGNAL=TERM"}, 128 + SIGTERM, true},
    {"script_killed_by_kill", BB_LAUNCHER_RECORD, {"BB_SIGNAL=KILL"}, 128 + SIGKILL, true},
    {"script_missing", BB_LAUNCHER_MISSING, {}, 1, false},
    {"script_not_executable", BB_LAUNCHER_NOEXEC, {}, 1, false},
    {"script_not_executable_iso", BB_LAUNCHER_NOEXEC, {}, 1, false, kIsoEncoding},
    {"interpreter_missing", BB_LAUNCHER_NOINTERP, {}, 1, false},
};

class ScriptStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(ScriptStatus, BecomesTheRunsStatus) {
  const StatusCase& c = GetParam();
  const Texts& t = *c.encoding.texts;
  Sandbox box;
  Launch r = box.MakeLaunch(c.launcher, {"--install_path=/opt/u"}, c.encoding.lang);
  for (const auto& e : c.env) r.env.push_back(e);
  Outcome o = RunLauncher(r);
  EXPECT_EQ(o.ExitCode(), c.status) << o.Describe();
  EXPECT_EQ(o.err, c.scriptRuns ? "" : FailureMessage(t, t.installError));
  EXPECT_EQ(o.out.rfind(NoticeBlock(t), 0), 0u) << o.Describe();
  EXPECT_EQ(box.ScriptRecord().started || Exists(box.rec + "/started"), c.scriptRuns);
  EXPECT_EQ(box.Leftovers(), std::vector<std::string>{});
}

// Standard output appended to a file already past the file size limit: the
// launcher's notice fails there without ending the launcher, and the script,
// started with SIGXFSZ at its default, is killed by it at its first write,
// which gives the run's status; the tree goes all the same.
TEST(MainPath, StandardOutputPastTheFileSizeLimit) {
  Sandbox box;
  Launch r = box.MakeLaunch(BB_LAUNCHER_RECORD, {"--install_path=/opt/u"});
  r.stdoutFile = box.scratch.path() + "/out";
  const std::string before(8192, 'o');
  WriteFile(r.stdoutFile, before);
  r.fileSize = 4096;
  Outcome o = RunLauncher(r);
  EXPECT_EQ(o.ExitCode(), 128 + SIGXFSZ) << o.Describe();
  EXPECT_EQ(o.err, "");
  EXPECT_TRUE(box.ScriptRecord().started);
  EXPECT_EQ(ReadFile(r.stdoutFile), before);
  EXPECT_EQ(box.Leftovers(), std::vector<std::string>{});
}

// Some services and job runners start programs with SIGCHLD ignored; the
// children must still be waited for and the script's status passed on.
TEST(MainPath, StartedWithSigchldIgnoredStillRunsTheScript) {
  Sandbox box;
  Launch r = box.MakeLaunch(BB_LAUNCHER_RECORD, {"--install_path=/opt/u"});
  r.env.push_back("BB_STATUS=3");
  r.sigchldIgnored = true;
  Outcome o = RunLauncher(r);
  EXPECT_EQ(o.ExitCode(), 3) << o.Describe();
  EXPECT_EQ(o.err, "");
  EXPECT_TRUE(box.ScriptRecord().started);
  EXPECT_EQ(box.Leftovers(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptStatus, testing::ValuesIn(kStatuses),
                         [](const auto& p) { return std::string(p.param.name); });

// A launcher started without some of its standard descriptors still feeds
// tar through the pipe and hands the script all three.
struct ClosedCase {
  const char* name;
  std::vector<int> closed;
};
void PrintTo(const ClosedCase& c, std::ostream* os) { *os << c.name; }

const ClosedCase kClosed[] = {
    {"stdin", {0}}, {"stdout", {1}}, {"stderr", {2}}, {"all_three", {0, 1, 2}}};

class ClosedAtStart : public testing::TestWithParam<ClosedCase> {};

TEST_P(ClosedAtStart, RunStillWorks) {
  Sandbox box;
  Launch r = box.MakeLaunch(BB_LAUNCHER_RECORD, {"--install_path=/opt/u"});
  r.closedStdFds = GetParam().closed;
  SetEnv(r.env, "PATH", PathWithTar("recording"));
  Outcome o = RunLauncher(r);
  EXPECT_EQ(o.ExitCode(), 0) << o.Describe();
  Record script = box.ScriptRecord();
  ASSERT_TRUE(script.started) << o.Describe();
  for (int fd : {0, 1, 2}) EXPECT_TRUE(script.fds.count(fd)) << "script lacks descriptor " << fd;
  for (int fd : GetParam().closed) EXPECT_EQ(script.fds[fd], "/dev/null") << "descriptor " << fd;
  EXPECT_EQ(StrayFds(script, "INSTALL"), std::vector<int>{}) << testing::PrintToString(script.fds);
  Record tar = box.TarRecord();
  ASSERT_TRUE(tar.started);
  EXPECT_EQ(tar.fds[0].rfind("pipe:", 0), 0u) << "tar's input: " << tar.fds[0];
  EXPECT_EQ(StrayFds(tar, "/tar"), std::vector<int>{}) << testing::PrintToString(tar.fds);
  EXPECT_EQ(box.Leftovers(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, ClosedAtStart, testing::ValuesIn(kClosed),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(MainPath, ShippedBuildPausesTenSecondsAfterTheNotice) {
  Sandbox box;
  Launch r = box.MakeLaunch(BB_LAUNCHER_RECORD_PAUSED, {"--install_path=/opt/u"});
  r.timeout = std::chrono::seconds(40);
  Outcome o = RunLauncher(r);
  ASSERT_EQ(o.ExitCode(), 0) << o.Describe();
  EXPECT_EQ(o.out, NoticeBlock(kUtf8) + "script output\n");
  EXPECT_GE(o.firstOutputSeconds, 0);
  EXPECT_LT(o.firstOutputSeconds, 2.0) << "the notice must come before the pause";
  EXPECT_GE(o.seconds, 10.0) << "the extraction did not pause";
  EXPECT_LT(o.seconds, 20.0);
  EXPECT_EQ(box.Leftovers(), std::vector<std::string>{});
}

}  // namespace
}  // namespace bb
