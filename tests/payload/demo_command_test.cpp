// scripts/demo, run in a copy of the source tree whose build/ a user has
// configured for a product of their own.

#include <string>

#include <gtest/gtest.h>

#include "tests/payload/cmake_runs.h"
#include "tests/support/files.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

using support::Exists;
using support::ReadFile;
using support::RunBounded;
using support::SharedScratchDir;
using support::ShellQuoted;
using support::WriteFile;

namespace {

TEST(DemoCommandTest, RunsTheBundledDemoAndLeavesTheUsersBuildAlone) {
  const std::string tree = SharedScratchDir() + "/tree";
  const std::string product = SharedScratchDir() + "/own";
  // The exclude pattern is quoted so that tar, not the shell, expands it. Leaving out the build
  // directories means that tree/build comes only from the configure below.
  ASSERT_EQ(
      RunBounded("mkdir " + ShellQuoted(tree) + " && tar -C " + ShellQuoted(SOURCE_ROOT) +
                 " --exclude=./.git --exclude='./build*' --exclude=./bench/cache -cf - . | "
                 "tar -C " +
                 ShellQuoted(tree) + " -xf - && mkdir -p " + ShellQuoted(product + "/UlvekLumena")),
      0);
  // This script prints a sentence of its own, which would show up in the demo's log if the user's
  // product were run instead.
  WriteFile(product + "/UlvekLumena/INSTALL", "#!/bin/sh\necho produit de l'utilisateur\n");
  ASSERT_EQ(RunBounded("chmod +x " + ShellQuoted(product + "/UlvekLumena/INSTALL")), 0);
  const CmakeRun configured =
      RunLogged("cmake -S " + ShellQuoted(tree) + " -B " + ShellQuoted(tree + "/build") +
                " -DBUILD_TESTING=OFF -DPAYLOAD_DIR=" + ShellQuoted(product));
  ASSERT_EQ(configured.status, 0) << configured.log;
  // Taken after the configure and before the demo, to be compared once the demo has run.
  const std::string cache = ReadFile(tree + "/build/CMakeCache.txt");

  const CmakeRun demo =
      RunLogged("sh " + ShellQuoted(tree + "/scripts/demo") + " --install_path=/srv/ulvek");
  EXPECT_EQ(demo.status, 0) << demo.log;
  // Searched with find rather than Printed, so spaces and line ends count too. The escapes spell é
  // in UTF-8.
  EXPECT_NE(demo.log.find("Installation de d\xc3\xa9monstration d'Ulvek Lumena\n"),
            std::string::npos)
      << demo.log;
  EXPECT_NE(demo.log.find("R\xc3\xa9pertoire d'installation : /srv/ulvek\n"), std::string::npos)
      << demo.log;
  EXPECT_EQ(demo.log.find("produit de l'utilisateur"), std::string::npos) << demo.log;
  // EXPECT_TRUE on the comparison keeps a failure from printing both cache files in full.
  EXPECT_TRUE(ReadFile(tree + "/build/CMakeCache.txt") == cache) << "build/ was configured again";
  // The test configured build/ but never built it, so a setup there could only come from the demo.
  EXPECT_FALSE(Exists(tree + "/build/setup")) << "the demo was built in build/";
}

}  // namespace
