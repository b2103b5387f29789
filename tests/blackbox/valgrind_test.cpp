// The main path under valgrind's memcheck: no memory error, no leak.
#include <gtest/gtest.h>

#include <string>

#include "tests/blackbox/sandbox.h"
#include "tests/blackbox/texts.h"
#include "tests/support/emulator.h"

namespace bb {
namespace {

TEST(Valgrind, MainPathIsClean) {
  if (BB_SANITIZERS) GTEST_SKIP() << "valgrind cannot run a sanitizer build";
  if (std::string(BB_VALGRIND).empty()) GTEST_SKIP() << "valgrind is not installed";
  if (!support::EmulatorWords().empty())
    GTEST_SKIP() << "valgrind runs programs of this machine's own architecture, not through "
                    "the emulator that this target's launchers need";
  Sandbox box;
  Launch r = box.MakeLaunch(
      BB_VALGRIND, {"--quiet", "--error-exitcode=99", "--leak-check=full",
                    "--errors-for-leak-kinds=definite,indirect", "--child-silent-after-fork=yes",
                    "--trace-children=no", BB_LAUNCHER_RECORD, "--install_path=/opt/u"});
  r.timeout = std::chrono::seconds(90);
  Outcome o = RunLauncher(r);
  // Not the launcher's fault: 32-bit x86 programs on an x86-64 Debian, for
  // one, need the i386 C library's symbols (libc6-dbg:i386).
  if (const size_t fatal = o.err.find("Fatal error at startup"); fatal != std::string::npos)
    GTEST_SKIP() << "valgrind cannot start the launcher here: "
                 << o.err.substr(fatal, o.err.find('\n', fatal) - fatal);
  EXPECT_EQ(o.ExitCode(), 0) << o.Describe();
  EXPECT_EQ(o.out, NoticeBlock(kUtf8) + "script output\n");
  EXPECT_TRUE(box.ScriptRecord().started);
  EXPECT_EQ(box.Leftovers(), std::vector<std::string>{});
}

}  // namespace
}  // namespace bb
