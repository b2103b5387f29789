// Every way a run can fail on the way, provoked in the real binary by the
// preloaded fault shim where a healthy machine offers no honest way.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/blackbox/sandbox.h"
#include "tests/blackbox/texts.h"
#include "tests/support/files.h"

namespace bb {

using support::ReadFile;
namespace {

// The exact sizes of the launcher's own heap strings for one sandbox.
struct Sizes {
  size_t tempPath, scriptPath, argvVector, argumentCopy, lzmaArgument;
};

const std::string kArgument = "--install_path=" + std::string(70, 'q');

Sizes SizesFor(const Sandbox& box) {
  const size_t temp = box.tmp.size() + 15;  // base + "/orvanta.XXXXXX"
  return {temp + 1, temp + kScriptTail.size() + 1,
          (2 + 2) * sizeof(char*),  // argc 2: the name and kArgument
          kArgument.size() + 1, RealPath(box.start).size() + 8};
}

std::string SizeIs(size_t n) { return "FAULT_SIZE=" + std::to_string(n); }
std::string ErrnoIs(int error) { return "FAULT_ERRNO=" + std::to_string(error); }

// The calls the shim's settings make fail, as its log names them.
std::vector<std::string> FaultedCalls(const std::vector<std::string>& settings) {
  std::vector<std::string> calls;
  for (const std::string& s : settings) {
    if (s.rfind("FAULT_CALL=", 0) == 0) calls.push_back(s.substr(s.find('=') + 1));
    if (s.rfind("FAULT_MISSING=", 0) == 0 || s.rfind("FAULT_EMPTY=", 0) == 0)
      calls.push_back("open");
  }
  return calls;
}

// What standard error says: nothing, one failure line (a text and the closing
// words), or the warning that the base stands in for the start directory.
enum class Says {
  Nothing,
  NoMemory,
  NoTempDir,
  InstallError,
  // The decoder's texts.
  CantRead,
  CantWrite,
  CantAllocate,
  BadProperties,
  DecodingError,
  NoCwd,
};

// The bytes of standard error that `says` stands for, in the texts `t`;
// `base` is the TMPDIR the warning names.
std::string Said(Says says, const Texts& t, const std::string& base) {
  switch (says) {
    case Says::Nothing:
      return "";
    case Says::NoMemory:
      return FailureMessage(t, t.noMemory);
    case Says::NoTempDir:
      return FailureMessage(t, t.noTempDir);
    case Says::InstallError:
      return FailureMessage(t, t.installError);
    case Says::CantRead:
      return FailureMessage(t, "Error: Can not read input file");
    case Says::CantWrite:
      return FailureMessage(t, "Error: Can not write output file");
    case Says::CantAllocate:
      return FailureMessage(t, "Error: Can not allocate memory");
    case Says::BadProperties:
      return FailureMessage(t, "Error: Incorrect stream properties");
    case Says::DecodingError:
      return FailureMessage(t, "Decoding error = 1");
    case Says::NoCwd:
      return Join({t.noCwd, "\n", DefaultTaken(t, base), "\n\n"});
  }
  return "unknown Says value";
}

// The script of a run that no longer waits for it may still be writing.
enum class Out { Nothing, Notice, NoticeAndScript, NoticeFirst };
enum class Script { Runs, DoesNotRun, MayRun };

struct FaultCase {
  const char* name;
  std::vector<std::string> fault;  // the shim's settings
  size_t Sizes::*size = nullptr;   // alloc: the one request size that fails; nullptr: any
  size_t times = 0;                // how often the shim acts; 0: at least once
  Encoding encoding = kUtf8Encoding;
  int status = 1;
  Out out = Out::Nothing;
  Says says = Says::Nothing;
  Script script = Script::DoesNotRun;
  const char* launcher = BB_LAUNCHER_RECORD;
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// A row a fault, by hand: clang-format gives each field of a long row a line.
// clang-format off
const FaultCase kFaults[] = {
    {.name = "temp_path_allocation_utf8", .fault = {"FAULT_CALL=alloc"}, .size = &Sizes::tempPath,
     .says = Says::NoMemory},
    {.name = "temp_path_allocation_iso", .fault = {"FAULT_CALL=alloc"}, .size = &Sizes::tempPath,
     .encoding = kIsoEncoding, .says = Says::NoMemory},
    {.name = "pipe", .fault = {"FAULT_CALL=pipe"}},
    {.name = "first_fork", .fault = {"FAULT_CALL=fork"}, .out = Out::Notice},
    {.name = "decoder_allocation", .fault = {"FAULT_CALL=alloc", "FAULT_AFTER=fork"},
     .out = Out::Notice, .says = Says::CantAllocate},
    {.name = "decoder_write", .fault = {"FAULT_CALL=write", "FAULT_AFTER=fork"},
     .out = Out::Notice, .says = Says::CantWrite},
    {.name = "script_path_allocation", .fault = {"FAULT_CALL=alloc", "FAULT_AFTER=fork"},
     .size = &Sizes::scriptPath, .out = Out::Notice, .says = Says::NoMemory},
    {.name = "argument_vector_allocation", .fault = {"FAULT_CALL=alloc", "FAULT_AFTER=fork"},
     .size = &Sizes::argvVector, .out = Out::Notice, .says = Says::NoMemory},
    {.name = "script_path_copy_allocation",
     .fault = {"FAULT_CALL=alloc", "FAULT_AFTER=fork", "FAULT_NTH=2"},
     .size = &Sizes::scriptPath, .out = Out::Notice, .says = Says::NoMemory},
    {.name = "argument_copy_allocation_iso", .fault = {"FAULT_CALL=alloc", "FAULT_AFTER=fork"},
     .size = &Sizes::argumentCopy, .encoding = kIsoEncoding, .out = Out::Notice,
     .says = Says::NoMemory},
    {.name = "lzma_argument_allocation", .fault = {"FAULT_CALL=alloc", "FAULT_AFTER=fork"},
     .size = &Sizes::lzmaArgument, .out = Out::Notice, .says = Says::NoMemory},
    {.name = "pipe_for_the_scripts_report", .fault = {"FAULT_CALL=pipe", "FAULT_NTH=2"},
     .out = Out::Notice},
    {.name = "second_fork", .fault = {"FAULT_CALL=fork", "FAULT_NTH=2"}, .out = Out::Notice},
    {.name = "wait_for_script", .fault = {"FAULT_CALL=waitpid", "FAULT_NTH=2"},
     .out = Out::NoticeFirst, .script = Script::MayRun},
    // Kernels before 3.17 have no getrandom, and a seccomp sandbox refuses it:
    // the name comes from /dev/urandom, and only without bytes from that too
    // is there no directory.
    {.name = "random_source_without_getrandom",
     .fault = {"FAULT_CALL=getrandom", "FAULT_TIMES=1000"},
     .status = 0, .out = Out::NoticeAndScript, .script = Script::Runs},
    {.name = "random_source_with_getrandom_refused",
     .fault = {"FAULT_CALL=getrandom", "FAULT_TIMES=1000", ErrnoIs(EPERM)},
     .status = 0, .out = Out::NoticeAndScript, .script = Script::Runs},
    {.name = "no_random_source",
     .fault = {"FAULT_CALL=getrandom", "FAULT_TIMES=1000", "FAULT_MISSING=/dev/urandom"},
     .says = Says::NoTempDir},
    {.name = "random_source_that_gives_nothing",
     .fault = {"FAULT_CALL=getrandom", "FAULT_TIMES=1000", "FAULT_EMPTY=/dev/urandom"},
     .says = Says::NoTempDir},
    // A name already taken is not drawn again: one mkdir, and the run stops.
    {.name = "drawn_name_taken",
     .fault = {"FAULT_CALL=mkdir", "FAULT_TIMES=1000", ErrnoIs(EEXIST)}, .times = 1,
     .says = Says::NoTempDir},
    {.name = "start_directory_unknown", .fault = {"FAULT_CALL=getcwd"}, .status = 0,
     .out = Out::NoticeAndScript, .says = Says::NoCwd, .script = Script::Runs},
};
// clang-format on

class Fault : public testing::TestWithParam<FaultCase> {};

TEST_P(Fault, EndsWithItsStatusTextAndLeftovers) {
  const FaultCase& c = GetParam();
  Sandbox box;
  const Sizes sizes = SizesFor(box);
  ASSERT_EQ((std::set<size_t>{sizes.tempPath, sizes.scriptPath, sizes.argvVector,
                              sizes.argumentCopy, sizes.lzmaArgument})
                .size(),
            5u)
      << "the sandbox's paths make two of the sizes equal";
  const Texts& t = *c.encoding.texts;
  Launch r = box.MakeLaunch(c.launcher, {kArgument}, c.encoding.lang);
  const std::string log = box.scratch.path() + "/fault.log";
  std::vector<std::string> settings = c.fault;
  if (c.size != nullptr) settings.push_back(SizeIs(sizes.*c.size));
  PreloadShim(r, log, settings);
  Outcome o = RunLauncher(r);

  const std::string logged = ReadFile(log);
  for (const std::string& call : FaultedCalls(c.fault)) {
    ASSERT_NE(logged.find(" " + call + " "), std::string::npos)
        << "the fault was never injected: the launcher made no " << call << " call\n"
        << o.Describe();
  }
  if (c.times != 0) {
    EXPECT_EQ(static_cast<size_t>(std::count(logged.begin(), logged.end(), '\n')), c.times)
        << logged;
  }
  EXPECT_EQ(o.ExitCode(), c.status) << o.Describe();
  switch (c.out) {
    case Out::Nothing:
      EXPECT_EQ(o.out, "");
      break;
    case Out::Notice:
      EXPECT_EQ(o.out, NoticeBlock(t));
      break;
    case Out::NoticeAndScript:
      EXPECT_EQ(o.out, NoticeBlock(t) + "script output\n");
      break;
    case Out::NoticeFirst:
      EXPECT_EQ(o.out.rfind(NoticeBlock(t), 0), 0u) << o.out;
      break;
  }
  if (c.script == Script::MayRun) {
    // The script may still be writing to standard error: no failure line of
    // the launcher's may be there.
    EXPECT_EQ(o.err.find(t.closing), std::string::npos) << o.err;
  } else {
    EXPECT_EQ(o.err, Said(c.says, t, box.tmp));
  }
  if (c.says == Says::NoCwd) {
    EXPECT_EQ(ScriptArgv(box.ScriptRecord()).back(), "--lzma=" + box.tmp);
  }
  if (c.script != Script::MayRun) {
    EXPECT_EQ(box.ScriptRecord().started, c.script == Script::Runs);
  }
  if (c.script == Script::Runs) {
    const std::string temp = box.ScriptRecord().cwd;
    EXPECT_EQ(ParentOf(temp), RealPath(box.tmp));
    EXPECT_TRUE(IsTempName(NameOf(temp))) << temp;
  }
  EXPECT_EQ(box.Leftovers(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, Fault, testing::ValuesIn(kFaults),
                         [](const auto& p) { return std::string(p.param.name); });

// Streams that do not decode, and tars that do not unpack: the run fails with
// its one failure line, and the install stage never starts.
struct BrokenCase {
  const char* name;
  const char* launcher;
  const char* tar = nullptr;  // fake tar first on PATH; nullptr: the real one
  Says says = Says::Nothing;
  bool pathWithoutTar = false;
};
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const BrokenCase kBroken[] = {
    {.name = "truncated_stream", .launcher = BB_LAUNCHER_TRUNCATED, .says = Says::DecodingError},
    {.name = "bad_properties", .launcher = BB_LAUNCHER_BADPROPS, .says = Says::BadProperties},
    {.name = "stream_shorter_than_header", .launcher = BB_LAUNCHER_SHORT, .says = Says::CantRead},
    // The archive arrives whole, but the stream ends before its stored size.
    {.name = "stored_size_past_the_archive", .launcher = BB_LAUNCHER_OVERSIZED},
    // The decoder fails without a text: tar's failure is what is said.
    {.name = "stored_size_past_the_archive_and_tar_fails", .launcher = BB_LAUNCHER_OVERSIZED,
     .tar = "failing", .says = Says::InstallError},
    {.name = "tar_fails", .launcher = BB_LAUNCHER_RECORD, .tar = "failing",
     .says = Says::InstallError},
    {.name = "tar_killed", .launcher = BB_LAUNCHER_RECORD, .tar = "killed",
     .says = Says::InstallError},
    {.name = "tar_unpacks_then_fails", .launcher = BB_LAUNCHER_RECORD, .tar = "unpacks_then_fails",
     .says = Says::InstallError},
    // tar gone before reading: the launcher's write fails instead of the
    // launcher being killed by SIGPIPE.
    {.name = "tar_ends_without_reading", .launcher = BB_LAUNCHER_BIG, .tar = "early",
     .says = Says::CantWrite},
    {.name = "no_tar_on_path", .launcher = BB_LAUNCHER_BIG, .says = Says::CantWrite,
     .pathWithoutTar = true},
};
// clang-format on

class Broken : public testing::TestWithParam<BrokenCase> {};

TEST_P(Broken, FailsWithoutRunningTheScript) {
  const BrokenCase& c = GetParam();
  Sandbox box;
  Launch r = box.MakeLaunch(c.launcher, {"--install_path=/opt/u"});
  if (c.tar != nullptr) SetEnv(r.env, "PATH", PathWithTar(c.tar));
  if (c.pathWithoutTar) SetEnv(r.env, "PATH", box.scratch.Dir("empty-bin"));
  Outcome o = RunLauncher(r);
  EXPECT_EQ(o.ExitCode(), 1) << o.Describe();
  EXPECT_EQ(o.out, NoticeBlock(kUtf8));
  EXPECT_EQ(o.err, Said(c.says, kUtf8, box.tmp));
  EXPECT_FALSE(box.ScriptRecord().started)
      << "the install stage ran on a tree that was not unpacked";
  EXPECT_EQ(box.Leftovers(), std::vector<std::string>{});
}

// A TMPDIR on a tmpfs that cannot hold the run: one too small for the product,
// where tar fails part-way, and one mounted noexec, as hardened servers have
// it, where the unpacked script cannot be executed. Either way the user is
// told that the installation failed.
struct TmpfsCase {
  const char* name;
  const char* launcher;
  unsigned long flags;  // mount flags
  const char* options;
};
void PrintTo(const TmpfsCase& c, std::ostream* os) { *os << c.name; }

const TmpfsCase kTmpfses[] = {
    {"too_small", BB_LAUNCHER_BIG, 0, "size=256k,mode=0755"},
    {"noexec", BB_LAUNCHER_RECORD, MS_NOEXEC, "mode=0755"},
};

class TmpdirOnATmpfs : public testing::TestWithParam<TmpfsCase> {};

TEST_P(TmpdirOnATmpfs, SaysTheInstallationFailed) {
  const TmpfsCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  Sandbox box;
  if (mount("bb-tmpfs", box.tmp.c_str(), "tmpfs", c.flags, c.options) != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << strerror(errno);
  Outcome o = RunLauncher(box.MakeLaunch(c.launcher, {"--install_path=/opt/u"}));
  const std::vector<std::string> left = box.Leftovers();
  umount2(box.tmp.c_str(), MNT_DETACH);
  EXPECT_EQ(o.ExitCode(), 1) << o.Describe();
  EXPECT_EQ(o.out, NoticeBlock(kUtf8));
  EXPECT_EQ(o.err, FailureMessage(kUtf8, kUtf8.installError));
  EXPECT_FALSE(box.ScriptRecord().started);
  EXPECT_EQ(left, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, TmpdirOnATmpfs, testing::ValuesIn(kTmpfses),
                         [](const auto& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(Cases, Broken, testing::ValuesIn(kBroken),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace bb
