// What the clean-up leaves: nothing of the tree, nothing outside it touched,
// and what it cannot remove left as it is.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/blackbox/sandbox.h"
#include "tests/support/emulator.h"
#include "tests/support/files.h"
#include "tests/support/nobody.h"

namespace bb {

using support::Exists;
using support::OverridesPermissions;
using support::ReadFile;
using support::WriteFile;
namespace {

// The files the mess fixture links to, and a way to see they are untouched.
void MakeOutside(const Sandbox& box) {
  WriteFile(box.outside + "/file", "keep me");
  chmod((box.outside + "/file").c_str(), 0640);
  box.scratch.Dir("outside/dir/sub");
  WriteFile(box.outside + "/dir/inner", "inner");
}

std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> s;
  for (const auto& entry : ListTree(dir)) {
    struct stat st {};
    lstat((dir + "/" + entry).c_str(), &st);
    s[entry] = std::to_string(st.st_mode) + ":" + ReadFile(dir + "/" + entry);
  }
  return s;
}

// What is left in the private TMPDIR, directories of mode 000 opened first so
// that a runner whom permission bits bind sees into them too.
std::vector<std::string> OpenedLeftovers(const Sandbox& box) {
  for (const auto& entry : box.Leftovers()) {
    const std::string path = box.tmp + "/" + entry;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 07777) == 0)
      chmod(path.c_str(), 0700);
  }
  return box.Leftovers();
}

// What of the mess only powers over permission bits can remove: the
// directory of mode 000, its file, and the directories above it, in the
// private directory that `left` begins with.
std::vector<std::string> Unremovable(const std::vector<std::string>& left) {
  const std::string temp = left.empty() ? "" : left.front();
  return {temp, temp + "/work", temp + "/work/locked", temp + "/work/locked/file"};
}

// What the clean-up, run with the runner's own powers, cannot remove.
std::vector<std::string> LeftByTheRunner(const std::vector<std::string>& left) {
  return OverridesPermissions() ? std::vector<std::string>{} : Unremovable(left);
}

// All the runner may remove goes, and what it may not stays.
TEST(Cleanup, RemovesEverythingAndFollowsNoLink) {
  Sandbox box;
  MakeOutside(box);
  const auto before = Snapshot(box.outside);
  Outcome o = RunLauncher(box.MakeLaunch(BB_LAUNCHER_MESS));
  EXPECT_EQ(o.ExitCode(), 0) << o.Describe();
  EXPECT_EQ(o.err, "");
  EXPECT_TRUE(Exists(box.rec + "/started")) << "the fixture did not make its mess";
  const auto left = OpenedLeftovers(box);
  EXPECT_EQ(left, LeftByTheRunner(left));
  EXPECT_EQ(Snapshot(box.outside), before) << "something outside the tree was touched";
}

// Something still writing into the tree swaps the directory "nest" for a link
// to the outside right after the removal has looked at it and before it
// opens it: the link is not entered, and the walk goes on with the rest.
TEST(Cleanup, DirectorySwappedForALinkMidRemovalLeadsNowhere) {
  Sandbox box;
  MakeOutside(box);
  const auto before = Snapshot(box.outside);
  Launch r = box.MakeLaunch(BB_LAUNCHER_MESS);
  const std::string log = box.scratch.path() + "/fault.log";
  PreloadShim(r, log,
              {"FAULT_CALL=stat", "FAULT_NAME=nest", "FAULT_ACTION=swap",
               "FAULT_LINK=" + box.outside + "/dir"});
  Outcome o = RunLauncher(r);
  EXPECT_EQ(o.ExitCode(), 0) << o.Describe();
  EXPECT_EQ(o.err, "");
  ASSERT_TRUE(Exists(box.rec + "/started"));
  ASSERT_FALSE(ReadFile(log).empty()) << "the removal never looked at nest";
  EXPECT_EQ(Snapshot(box.outside), before) << "the removal followed the planted link";
  const auto left = OpenedLeftovers(box);
  ASSERT_GE(left.size(), 3u) << testing::PrintToString(left);
  struct stat nest {};
  ASSERT_EQ(lstat((box.tmp + "/" + left[0] + "/work/nest").c_str(), &nest), 0);
  EXPECT_TRUE(S_ISLNK(nest.st_mode)) << "the planted link was not left as it is";
  // Only the link stays, with what was moved aside if the walk missed it, and
  // what the runner may not remove.
  const auto stuck = LeftByTheRunner(left);
  EXPECT_TRUE(std::includes(left.begin(), left.end(), stuck.begin(), stuck.end()))
      << testing::PrintToString(left);
  for (const auto& entry : left) {
    EXPECT_TRUE(entry == left[0] || entry == left[0] + "/work" ||
                entry.rfind(left[0] + "/work/nest", 0) == 0 ||
                std::find(stuck.begin(), stuck.end(), entry) != stuck.end())
        << entry;
  }
}

// Without privileges the directory of mode 000 cannot be read: it stays with
// its contents, and so do the directories above it, all else goes, quietly.
TEST(Cleanup, LeavesWhatItCannotOpen) {
  Sandbox box;
  MakeOutside(box);
  const auto before = Snapshot(box.outside);
  Outcome o = RunLauncher(box.MakeUnprivilegedLaunch(BB_LAUNCHER_MESS));
  EXPECT_EQ(o.ExitCode(), 0) << o.Describe();
  EXPECT_EQ(o.err, "");
  ASSERT_TRUE(Exists(box.rec + "/started"));
  const auto left = OpenedLeftovers(box);
  ASSERT_EQ(left, Unremovable(left));
  EXPECT_EQ(ReadFile(box.tmp + "/" + left[0] + "/work/locked/file"), "inside\n");
  EXPECT_EQ(Snapshot(box.outside), before);
}

// The start directory is gone by the time the clean-up changes back to it:
// the tree, named by an absolute path, goes all the same.
TEST(Cleanup, StartDirectoryRemovedMeanwhile) {
  Sandbox box;
  Launch r = box.MakeLaunch(BB_LAUNCHER_RECORD);
  r.env.push_back("BB_REMOVE_START=" + box.start);
  Outcome o = RunLauncher(r);
  EXPECT_EQ(o.ExitCode(), 0) << o.Describe();
  EXPECT_FALSE(Exists(box.start)) << "the fixture did not remove the start directory";
  EXPECT_EQ(box.Leftovers(), std::vector<std::string>{});
}

// The removal runs from the start directory, where the launcher went back.
TEST(Cleanup, RemovesAfterChangingBackToTheStartDirectory) {
  Sandbox box;
  Launch r = box.MakeLaunch(BB_LAUNCHER_RECORD);
  const std::string log = box.scratch.path() + "/fault.log";
  PreloadShim(r, log, {"FAULT_CALL=rmdir", "FAULT_ACTION=cwd", "FAULT_TIMES=1000"});
  Outcome o = RunLauncher(r);
  EXPECT_EQ(o.ExitCode(), 0) << o.Describe();
  EXPECT_EQ(box.Leftovers(), std::vector<std::string>{});
  std::istringstream lines(ReadFile(log));
  int removals = 0;
  for (std::string line; std::getline(lines, line); ++removals) {
    EXPECT_EQ(line.substr(line.rfind(' ') + 1), RealPath(box.start)) << line;
  }
  EXPECT_GE(removals, 2) << "UlvekLumena and the temporary directory itself";
}

// Detaches, when it goes, every mount below `dir`, so that the scratch
// directory's removal never enters one.
struct MountsBelow {
  std::string dir;
  ~MountsBelow() {
    std::vector<std::string> points;
    std::istringstream lines(ReadFile("/proc/self/mountinfo"));
    for (std::string line; std::getline(lines, line);) {
      std::istringstream fields(line);
      std::string id, parent, device, root, point;
      fields >> id >> parent >> device >> root >> point;
      if (point.rfind(dir + "/", 0) == 0) points.push_back(point);
    }
    std::sort(points.rbegin(), points.rend());  // the deepest first
    for (const std::string& point : points) umount2(point.c_str(), MNT_DETACH);
  }
};

// A script that leaves a directory of the machine bind-mounted inside its
// working directory: the removal does not enter it, whether that directory
// lies on TMPDIR's own file system (only the mount tells it apart then) or on
// another one.
struct MountedCase {
  const char* name;
  bool otherFileSystem;
};
void PrintTo(const MountedCase& c, std::ostream* os) { *os << c.name; }

const MountedCase kMounted[] = {{"same_file_system", false}, {"other_file_system", true}};

class MountedInside : public testing::TestWithParam<MountedCase> {};

TEST_P(MountedInside, IsLeftWithTheDirectoriesAboveIt) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  if (!GetParam().otherFileSystem && !support::EmulatorWords().empty()) {
    GTEST_SKIP() << "qemu-user passes no mount id through statx, and only the mount id tells "
                    "a bind mount of the same file system apart";
  }
  Sandbox box;
  const MountsBelow unmount{box.scratch.path()};
  const std::string machine = box.scratch.Dir("machine");
  if (GetParam().otherFileSystem &&
      mount("bb-machine", machine.c_str(), "tmpfs", 0, "mode=0755") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << strerror(errno);
  WriteFile(machine + "/file", "keep me");
  box.scratch.Dir("machine/dir");
  WriteFile(machine + "/dir/inner", "inner");
  const auto before = Snapshot(machine);
  Launch r = box.MakeLaunch(BB_LAUNCHER_RECORD);
  r.env.push_back("BB_BIND=" + machine);
  r.env.push_back("BB_STATUS=3");
  Outcome o = RunLauncher(r);
  if (!Exists(box.rec + "/bound")) GTEST_SKIP() << "the script cannot bind-mount here\n" << o.err;
  EXPECT_EQ(o.ExitCode(), 3) << o.Describe();
  EXPECT_EQ(Snapshot(machine), before) << "the removal entered the mount";
  const auto left = box.Leftovers();
  ASSERT_FALSE(left.empty());
  const std::string temp = left.front();
  EXPECT_EQ(left, (std::vector<std::string>{temp, temp + "/mnt", temp + "/mnt/dir",
                                            temp + "/mnt/dir/inner", temp + "/mnt/file"}))
      << "all but the mount and the directories above it must go";
}

INSTANTIATE_TEST_SUITE_P(Cases, MountedInside, testing::ValuesIn(kMounted),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace bb
