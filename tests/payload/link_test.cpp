// How add_launcher links: the file header, program headers and dynamic
// section as readelf shows them, and the main path of a static launcher in a
// root that holds no C library, only a static busybox.

#include <sys/wait.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/payload/cmake_runs.h"
#include "tests/support/emulator.h"
#include "tests/support/files.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

using support::EmulatorCommand;
using support::EmulatorWords;
using support::ReadFile;
using support::RunBounded;
using support::SharedScratchDir;
using support::ShellQuoted;

namespace {

// Whatever readelf prints with `options` about `file`.
std::string Readelf(const std::string& options, const std::string& file) {
  const std::string out = SharedScratchDir() + "/readelf.out";
  EXPECT_EQ(RunBounded("readelf -W " + options + " " + ShellQuoted(file) + " > " +
                       ShellQuoted(out) + " 2>&1"),
            0);
  return ReadFile(out);
}

bool IsStatic(const std::string& file) {
  return Readelf("-l", file).find("INTERP") == std::string::npos &&
         Readelf("-d", file).find("(NEEDED)") == std::string::npos;
}

// The architecture these tests and the launchers are built for, as readelf
// names its machine, and whether a static launcher is a static PIE there:
// everywhere the target's toolchain can link one. Debian's armhf C library
// has no static-PIE start file, so there it is a plain static executable,
// placed at a fixed address.
struct Target {
  const char* machine;
  bool staticPie;
};
constexpr Target kTarget =
#if defined(__x86_64__)
    {"Advanced Micro Devices X86-64", true};
#elif defined(__aarch64__)
    {"AArch64", true};
#elif defined(__arm__)
    {"ARM", false};
#elif defined(__i386__)
    {"Intel 80386", true};
#else
#error "say how a static launcher links on this architecture"
#endif

struct LinkCase {
  const char* name;
  const char* executable;
  std::string_view link;  // "static" or "dynamic"
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

const LinkCase kLinks[] = {
    {"setup", SETUP_EXECUTABLE, DEFAULT_LINK},
    {"demo_as_shipped", DEMO_EXECUTABLE, DEFAULT_LINK},
    {"demo_static", DEMO_STATIC_EXECUTABLE, STATIC_LINK},
    {"demo_dynamic", DEMO_DYNAMIC_EXECUTABLE, "dynamic"},
};

class Link : public testing::TestWithParam<LinkCase> {};

// Static: no program interpreter, no shared library needed. Dynamic: the
// system's loader and its C library. A dynamic launcher is position
// independent, so that its image is placed at a random address, and a static
// one too where the target allows it.
TEST_P(Link, IsTheOneAsked) {
  const LinkCase& c = GetParam();
  const std::string file = Readelf("-h", c.executable);
  const std::string headers = Readelf("-l", c.executable);
  const std::string dynamic = Readelf("-d", c.executable);
  ASSERT_NE(headers.find("Program Headers:"), std::string::npos) << headers;
  EXPECT_NE(file.find(std::string(" ") + kTarget.machine + "\n"), std::string::npos) << file;
  const bool pie = c.link == "dynamic" || kTarget.staticPie;
  EXPECT_NE(
      file.find(pie ? "DYN (Position-Independent Executable file)" : "EXEC (Executable file)"),
      std::string::npos)
      << file;
  if (c.link == "static") {
    EXPECT_EQ(headers.find("INTERP"), std::string::npos) << headers;
    EXPECT_EQ(dynamic.find("(NEEDED)"), std::string::npos) << dynamic;
  } else {
    EXPECT_NE(headers.find("Requesting program interpreter"), std::string::npos) << headers;
    EXPECT_NE(dynamic.find("Shared library: [libc.so.6]"), std::string::npos) << dynamic;
  }
}

INSTANTIATE_TEST_SUITE_P(Launchers, Link, testing::ValuesIn(kLinks),
                         [](const auto& p) { return std::string(p.param.name); });

// A configure that leaves LAUNCHER_STATIC out ships a statically linked
// `setup`, whatever this build was configured with.
TEST(DefaultLink, SetupIsStatic) {
  const std::string build = SharedScratchDir() + "/default-link";
  const CmakeRun configured = RunLogged("cmake -S " + ShellQuoted(SOURCE_ROOT) + " -B " +
                                        ShellQuoted(build) + " -DBUILD_TESTING=OFF");
  ASSERT_EQ(configured.status, 0) << configured.log;
  const CmakeRun built = RunLogged("cmake --build " + ShellQuoted(build) + " --target setup -j4");
  ASSERT_EQ(built.status, 0) << built.log;
  EXPECT_TRUE(IsStatic(build + "/setup"))
      << Readelf("-l", build + "/setup") << Readelf("-d", build + "/setup");
}

// A directory that holds a static busybox as /bin/sh, tar, the applets the
// demo script uses (ls, dirname) and env, an empty /tmp, a start directory
// and the launchers, with the emulator that runs them if they are of another
// architecture (qemu-user's, itself static): nothing else, no C library, no
// /dev, no /proc.
class NoCLibraryRoot : public testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "chroot needs root";
    if (std::string_view(STATIC_LINK) != "static")
      GTEST_SKIP() << "this build links every launcher dynamically";
    ASSERT_TRUE(IsStatic(BUSYBOX)) << BUSYBOX << " is not a static busybox";
    root_ = SharedScratchDir() + "/root";
    ASSERT_EQ(
        RunBounded("rm -rf " + ShellQuoted(root_) + " && mkdir -p " + ShellQuoted(root_ + "/bin") +
                   " " + ShellQuoted(root_ + "/tmp") + " " + ShellQuoted(root_ + "/start") +
                   " && chmod 1777 " + ShellQuoted(root_ + "/tmp") + " && cp " +
                   ShellQuoted(BUSYBOX) + " " + ShellQuoted(root_ + "/bin/busybox") + " && cd " +
                   ShellQuoted(root_ + "/bin") +
                   " && for a in sh tar ls dirname env; do ln -s busybox $a || exit 1; "
                   "done && cp " +
                   ShellQuoted(DEMO_STATIC_EXECUTABLE) + " ../setup && cp " +
                   ShellQuoted(DEMO_DYNAMIC_EXECUTABLE) + " ../setup-dynamic"),
        0);
    if (!EmulatorWords().empty()) {
      const std::string& emulator = EmulatorWords().front();
      ASSERT_TRUE(IsStatic(emulator)) << emulator << " is not a static emulator";
      ASSERT_EQ(RunBounded("cp " + ShellQuoted(emulator) + " " + ShellQuoted(root_ + kEmulator)),
                0);
    }
  }

  // Where the root holds the emulator. It is given no sysroot: there is none.
  static constexpr char kEmulator[] = "/bin/emulator";

  struct Run {
    int status = -1;  // exit status; -1 unless it exited
    std::string out, err;
  };

  // `launcher` started from /start by the root's own shell, with a bare
  // environment, `args` and the shell's `redirections`.
  Run RunInRoot(const std::string& launcher, const std::vector<std::string>& args,
                const std::string& redirections = "") const {
    std::string command = "PATH=$PATH:/usr/sbin:/sbin chroot " + ShellQuoted(root_) +
                          " /bin/env -i PATH=/bin LANG=fr_FR.UTF-8 /bin/sh -c " +
                          ShellQuoted("cd /start && exec \"$0\" \"$@\" " + redirections) + " " +
                          (EmulatorWords().empty() ? "" : std::string(kEmulator) + " ") +
                          ShellQuoted(launcher);
    for (const std::string& arg : args) command.append(" ").append(ShellQuoted(arg));
    const std::string out = SharedScratchDir() + "/root.out";
    const std::string err = SharedScratchDir() + "/root.err";
    const int wait = RunBounded(command + " > " + ShellQuoted(out) + " 2> " + ShellQuoted(err));
    return {WIFEXITED(wait) ? WEXITSTATUS(wait) : -1, ReadFile(out), ReadFile(err)};
  }

  std::string TmpEntries() const {
    const std::string listing = SharedScratchDir() + "/root.tmp";
    EXPECT_EQ(RunBounded("ls -A " + ShellQuoted(root_ + "/tmp") + " > " + ShellQuoted(listing)), 0);
    return ReadFile(listing);
  }

  std::string root_;
};

TEST_F(NoCLibraryRoot, StaticLauncherRunsTheDemoScript) {
  const Run run = RunInRoot("/setup", {"--install_path=/opt/ulvek lumena", "--install_path=x"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("Arguments reçus (3) :\n"
                         "  --install_path=/opt/ulvek lumena\n"
                         "  --install_path=x\n"
                         "  --lzma=/start\n"),
            std::string::npos)
      << run.out;
  // The script ran in the private directory, with the product unpacked there.
  EXPECT_NE(run.out.find("Répertoire de travail : /tmp/orvanta."), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(" LISEZMOI.html\n"), std::string::npos) << run.out;
  EXPECT_EQ(TmpEntries(), "") << "left in the root's /tmp";
}

// Without /dev/null nothing takes the place of a closed standard descriptor,
// so the pipe's ends would get those numbers: tar must still read the pipe,
// and the notice must not be written into it.
TEST_F(NoCLibraryRoot, StaticLauncherRunsWithStandardDescriptorsClosed) {
  const Run closedIn = RunInRoot("/setup", {"--install_path=x"}, "<&-");
  ASSERT_EQ(closedIn.status, 0) << closedIn.out << closedIn.err;
  EXPECT_EQ(closedIn.err, "");
  EXPECT_NE(closedIn.out.find(" LISEZMOI.html\n"), std::string::npos) << closedIn.out;
  EXPECT_EQ(TmpEntries(), "") << "left in the root's /tmp";
  // With standard output closed too the script's output is lost; the status
  // is 0 only when tar unpacked the product and the script ran.
  const Run closedInAndOut = RunInRoot("/setup", {"--install_path=x"}, "<&- >&-");
  EXPECT_EQ(closedInAndOut.status, 0) << closedInAndOut.err;
  EXPECT_EQ(TmpEntries(), "") << "left in the root's /tmp";
}

// The same launcher linked dynamically cannot even start there: its program
// interpreter is missing. The kernel's exec fails, and the shell says the
// program was not found; qemu-user loads the interpreter itself, and names it.
TEST_F(NoCLibraryRoot, DynamicLauncherCannotStart) {
  const Run run = RunInRoot("/setup-dynamic", {"--install_path=x"});
  if (EmulatorWords().empty()) {
    EXPECT_EQ(run.status, 127) << run.out << run.err;
    EXPECT_NE(run.err.find("not found"), std::string::npos) << run.err;
  } else {
    const std::string headers = Readelf("-l", DEMO_DYNAMIC_EXECUTABLE);
    const std::string tag = "[Requesting program interpreter: ";
    const size_t at = headers.find(tag);
    ASSERT_NE(at, std::string::npos) << headers;
    const std::string interpreter =
        headers.substr(at + tag.size(), headers.find(']', at) - at - tag.size());
    EXPECT_NE(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.err.find("'" + interpreter + "'"), std::string::npos) << run.err;
  }
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(TmpEntries(), "");
}

// The launcher asks only for `tar -xf -` from PATH: GNU tar, BusyBox tar and
// bsdtar each unpack the product for the script.
struct TarCase {
  const char* name;
  const char* program;
};
void PrintTo(const TarCase& c, std::ostream* os) { *os << c.name; }

const TarCase kTars[] = {{"gnu", GNU_TAR}, {"busybox", BUSYBOX}, {"bsdtar", BSDTAR}};

class EachTar : public testing::TestWithParam<TarCase> {};

TEST_P(EachTar, UnpacksTheProductForTheScript) {
  const std::string dir = SharedScratchDir() + "/tar-" + GetParam().name;
  const std::string out = dir + ".out";
  ASSERT_EQ(RunBounded("rm -rf " + ShellQuoted(dir) + " && mkdir -p " + ShellQuoted(dir + "/bin") +
                       " " + ShellQuoted(dir + "/tmp") + " && ln -s " +
                       ShellQuoted(GetParam().program) + " " + ShellQuoted(dir + "/bin/tar")),
            0);
  const int wait =
      RunBounded("cd " + ShellQuoted(dir) + " && PATH=" + ShellQuoted(dir + "/bin") +
                 ":/usr/bin:/bin TMPDIR=" + ShellQuoted(dir + "/tmp") + " " + EmulatorCommand() +
                 ShellQuoted(DEMO_STATIC_EXECUTABLE) + " > " + ShellQuoted(out) + " 2>&1");
  EXPECT_TRUE(WIFEXITED(wait) && WEXITSTATUS(wait) == 0) << ReadFile(out);
  EXPECT_NE(ReadFile(out).find(" LISEZMOI.html\n"), std::string::npos) << ReadFile(out);
  const std::string listing = dir + ".tmp";
  ASSERT_EQ(RunBounded("ls -A " + ShellQuoted(dir + "/tmp") + " > " + ShellQuoted(listing)), 0);
  EXPECT_EQ(ReadFile(listing), "") << "the private directory stayed";
}

INSTANTIATE_TEST_SUITE_P(Tars, EachTar, testing::ValuesIn(kTars),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
