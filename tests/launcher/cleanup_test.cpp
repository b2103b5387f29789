#include "launcher/cleanup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/child.h"
#include "tests/support/files.h"
#include "tests/support/nobody.h"
#include "tests/support/scratch_dir.h"

namespace {

using support::DropToUnprivileged;
using support::Exists;
using support::ExitedWith;
using support::GiveToUnprivileged;
using support::ReadFile;
using support::RunInChild;
using support::ScratchDir;
using support::WriteFile;
namespace fs = std::filesystem;

TEST(RemoveTreeTest, NullAndEmptyPathsTouchNothing) {
  EXPECT_EQ(RemoveTree(AT_FDCWD, nullptr), 0);
  EXPECT_EQ(RemoveTree(AT_FDCWD, ""), 0);
  EXPECT_EQ(RemoveFile(AT_FDCWD, nullptr), 0);
  EXPECT_EQ(RemoveFile(AT_FDCWD, ""), 0);
}

TEST(RemoveTreeTest, RemovesAnEmptyDirectory) {
  ScratchDir scratch;
  const std::string dir = scratch / "empty";
  fs::create_directory(dir);
  EXPECT_EQ(RemoveTree(AT_FDCWD, dir.c_str()), 1);
  EXPECT_FALSE(Exists(dir));
  EXPECT_EQ(RemoveTree(AT_FDCWD, dir.c_str()), 0);  // gone: cannot be opened
}

// Everything a script may leave: nested levels, dot-names, a read-only file,
// a fifo, and links (to a directory and a file outside, and dangling) whose
// targets must survive.
TEST(RemoveTreeTest, RemovesEveryKindOfEntryAndNeverFollowsLinks) {
  ScratchDir scratch;
  const std::string outsideDir = scratch / "outside";
  const std::string outsideFile = scratch / "outside.txt";
  fs::create_directory(outsideDir);
  WriteFile(outsideDir + "/keep", "kept");
  WriteFile(outsideFile, "also kept");

  const std::string tree = scratch / "tree";
  std::string deep = tree;
  for (int level = 0; level < 20; ++level) {
    deep += "/level";
    fs::create_directories(deep);
    WriteFile(deep + "/file", "x");
  }
  WriteFile(tree + "/...", "dots");
  WriteFile(tree + "/.hidden", "dot");
  fs::create_directory(tree + "/.dir");
  WriteFile(tree + "/readonly", "r");
  chmod((tree + "/readonly").c_str(), 0400);
  ASSERT_EQ(mkfifo((tree + "/fifo").c_str(), 0600), 0);
  fs::create_directory_symlink(outsideDir, tree + "/link_to_dir");
  fs::create_symlink(outsideFile, tree + "/level/link_to_file");
  fs::create_symlink(scratch / "nowhere", tree + "/dangling");

  EXPECT_EQ(RemoveTree(AT_FDCWD, tree.c_str()), 1);
  EXPECT_FALSE(Exists(tree));
  EXPECT_EQ(ReadFile(outsideDir + "/keep"), "kept");
  EXPECT_EQ(ReadFile(outsideFile), "also kept");
}

// Built level by level through descriptors, as no path-based call reaches
// its bottom: 24 names of 200 characters take the paths past PATH_MAX.
TEST(RemoveTreeTest, RemovesATreeWhosePathsPassPathMax) {
  ScratchDir scratch;
  const std::string tree = scratch / "tree";
  const std::string name(200, 'n');
  fs::create_directory(tree);
  int fd = open(tree.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  std::size_t depth = tree.size();
  for (int level = 0; level < 24; ++level) {
    const int file = openat(fd, "file", O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(file, 0);
    close(file);
    ASSERT_EQ(mkdirat(fd, name.c_str(), 0700), 0);
    const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    close(fd);
    ASSERT_GE(next, 0);
    fd = next;
    depth += 1 + name.size();
  }
  ASSERT_EQ(symlinkat(scratch.path().c_str(), fd, "link_to_scratch"), 0);
  close(fd);
  ASSERT_GT(depth, std::size_t{PATH_MAX});

  EXPECT_EQ(RemoveTree(AT_FDCWD, tree.c_str()), 1);
  EXPECT_FALSE(Exists(tree));
  EXPECT_TRUE(Exists(scratch.path()));
}

// The directory is named relative to an open one, and a link given as the
// tree itself is not entered.
TEST(RemoveTreeTest, WorksRelativeToTheDirectoryGivenAndFollowsNoTopLink) {
  ScratchDir scratch;
  fs::create_directories(scratch / "tree/sub");
  WriteFile(scratch / "tree/sub/file", "x");
  fs::create_directory(scratch / "target");
  WriteFile(scratch / "target/keep", "kept");
  fs::create_directory_symlink(scratch / "target", scratch / "link");
  const int fd = open(scratch.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);

  EXPECT_EQ(RemoveTree(fd, "link"), 0);
  EXPECT_TRUE(fs::is_symlink(scratch / "link"));
  EXPECT_EQ(ReadFile(scratch / "target/keep"), "kept");
  EXPECT_EQ(RemoveTree(fd, "tree"), 1);
  EXPECT_FALSE(Exists(scratch / "tree"));
  EXPECT_EQ(RemoveFile(fd, "link"), 1);
  EXPECT_FALSE(Exists(scratch / "link"));
  EXPECT_EQ(ReadFile(scratch / "target/keep"), "kept");
  close(fd);
}

// As an unprivileged user: an entry in a directory without write permission
// cannot be unlinked, and a directory of mode 000 cannot be opened. Each stays
// with every directory above it; siblings go; no permission changes; nothing
// is printed.
TEST(RemoveTreeTest, WhatCannotBeRemovedStaysWithItsParents) {
  ScratchDir scratch;
  const std::string tree = scratch / "tree";
  const std::string locked = tree + "/a/locked";  // mode 0500, holds a file
  const std::string closed = tree + "/b/closed";  // mode 000, holds a file
  fs::create_directories(locked);
  fs::create_directories(closed);
  WriteFile(locked + "/stuck", "s");
  WriteFile(closed + "/hidden", "h");
  WriteFile(tree + "/sibling", "s");
  WriteFile(tree + "/a/sibling", "s");
  WriteFile(tree + "/b/sibling", "s");
  ASSERT_TRUE(GiveToUnprivileged(scratch.path()));
  chmod(locked.c_str(), 0500);
  chmod(closed.c_str(), 0);

  int stderrPipe[2];
  ASSERT_EQ(pipe(stderrPipe), 0);
  const auto result = RunInChild([&] {
    dup2(stderrPipe[1], 2);
    if (!DropToUnprivileged()) return 2;
    return RemoveTree(AT_FDCWD, tree.c_str()) == 0 ? 0 : 3;
  });
  close(stderrPipe[1]);
  char buffer[256];
  const ssize_t printed = read(stderrPipe[0], buffer, sizeof buffer);
  close(stderrPipe[0]);

  EXPECT_TRUE(ExitedWith(result, 0)) << result.status;
  EXPECT_EQ(printed, 0);
  EXPECT_TRUE(Exists(locked + "/stuck"));
  EXPECT_FALSE(Exists(tree + "/sibling"));
  EXPECT_FALSE(Exists(tree + "/a/sibling"));
  EXPECT_FALSE(Exists(tree + "/b/sibling"));
  struct stat st;
  ASSERT_EQ(stat(locked.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0500u);
  ASSERT_EQ(stat(closed.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0u);
  // Opened to look inside, as a runner whom permission bits bind must.
  ASSERT_EQ(chmod(closed.c_str(), 0700), 0);
  EXPECT_TRUE(Exists(closed + "/hidden"));
}

TEST(RemoveFileTest, UnlinksAndReportsRefusal) {
  ScratchDir scratch;
  const std::string file = scratch / "f";
  WriteFile(file, "x");
  EXPECT_EQ(RemoveFile(AT_FDCWD, file.c_str()), 1);
  EXPECT_FALSE(Exists(file));
  EXPECT_EQ(RemoveFile(AT_FDCWD, file.c_str()), 0);
  fs::create_directory(scratch / "d");
  EXPECT_EQ(RemoveFile(AT_FDCWD, (scratch / "d").c_str()), 0);  // a directory is not unlinked
}

}  // namespace
