// Every way a run can fail on the way, provoked in the real binary by the
// preloaded fault shim where a healthy machine offers no honest way.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <ostream>
#include <set>
#include <string>
#include <string_view>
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

// The calls the shim's settings make fail, as its log names them.
std::vector<std::string> FaultedCalls(const std::vector<std::string>& settings) {
  std::vector<std::string> calls;
  for (const std::string& s : settings) {
    if (s.rfind("FAULT_CALL=", 0) == 0) calls.push_back(s.substr(s.find('=') + 1));
    if (s.rfind("FAULT_MISSING=", 0) == 0) calls.push_back("open");
  }
  return calls;
}

// The script of a run that no longer waits for it may still be writing.
enum class Out { Nothing, Notice, NoticeAndScript, NoticeFirst };
enum class Err { Nothing, NoMemory, NoTempDir, NoCwd, DecoderText, NoneOfTheLaunchers };
enum class Script { Runs, DoesNotRun, MayRun };

struct FaultCase {
  const char* name;
  std::vector<std::string> fault;  // the shim's settings
  size_t Sizes::*size;             // alloc: the one request size that fails; nullptr: any
  const char* lang;
  int status;
  Out out;
  Err err;
  const char* decoderText;  // Err::DecoderText
  Script script;
  const char* launcher = BB_LAUNCHER_RECORD;
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

const FaultCase kFaults[] = {
    {"temp_path_allocation_utf8",
     {"FAULT_CALL=alloc"},
     &Sizes::tempPath,
     "fr_FR.UTF-8",
     1,
     Out::Nothing,
     Err::NoMemory,
     nullptr,
     Script::DoesNotRun},
    {"temp_path_allocation_iso",
     {"FAULT_CALL=alloc"},
     &Sizes::tempPath,
     "C",
     1,
     Out::Nothing,
     Err::NoMemory,
     nullptr,
     Script::DoesNotRun},
    {"pipe",
     {"FAULT_CALL=pipe"},
     nullptr,
     "fr_FR.UTF-8",
     1,
     Out::Nothing,
     Err::Nothing,
     nullptr,
     Script::DoesNotRun},
    {"first_fork",
     {"FAULT_CALL=fork"},
     nullptr,
     "fr_FR.UTF-8",
     1,
     Out::Notice,
     Err::Nothing,
     nullptr,
     Script::DoesNotRun},
    {"decoder_allocation",
     {"FAULT_CALL=alloc", "FAULT_AFTER=fork"},
     nullptr,
     "fr_FR.UTF-8",
     1,
     Out::Notice,
     Err::DecoderText,
     "Can not allocate memory",
     Script::DoesNotRun},
    {"decoder_write",
     {"FAULT_CALL=write", "FAULT_AFTER=fork"},
     nullptr,
     "fr_FR.UTF-8",
     1,
     Out::Notice,
     Err::DecoderText,
     "Can not write output file",
     Script::DoesNotRun},
    {"script_path_allocation",
     {"FAULT_CALL=alloc", "FAULT_AFTER=fork"},
     &Sizes::scriptPath,
     "fr_FR.UTF-8",
     1,
     Out::Notice,
     Err::NoMemory,
     nullptr,
     Script::DoesNotRun},
    {"argument_vector_allocation",
     {"FAULT_CALL=alloc", "FAULT_AFTER=fork"},
     &Sizes::argvVector,
     "fr_FR.UTF-8",
     1,
     Out::Notice,
     Err::NoMemory,
     nullptr,
     Script::DoesNotRun},
    {"script_path_copy_allocation",
     {"FAULT_CALL=alloc", "FAULT_AFTER=fork", "FAULT_NTH=2"},
     &Sizes::scriptPath,
     "fr_FR.UTF-8",
     1,
     Out::Notice,
     Err::NoMemory,
     nullptr,
     Script::DoesNotRun},
    {"argument_copy_allocation_iso",
     {"FAULT_CALL=alloc", "FAULT_AFTER=fork"},
     &Sizes::argumentCopy,
     "C",
     1,
     Out::Notice,
     Err::NoMemory,
     nullptr,
     Script::DoesNotRun},
    {"lzma_argument_allocation",
     {"FAULT_CALL=alloc", "FAULT_AFTER=fork"},
     &Sizes::lzmaArgument,
     "fr_FR.UTF-8",
     1,
     Out::Notice,
     Err::NoMemory,
     nullptr,
     Script::DoesNotRun},
    {"second_fork",
     {"FAULT_CALL=fork", "FAULT_NTH=2"},
     nullptr,
     "fr_FR.UTF-8",
     1,
     Out::Notice,
     Err::Nothing,
     nullptr,
     Script::DoesNotRun},
    {"wait_for_script",
     {"FAULT_CALL=waitpid", "FAULT_NTH=2"},
     nullptr,
     "fr_FR.UTF-8",
     1,
     Out::NoticeFirst,
     Err::NoneOfTheLaunchers,
     nullptr,
     Script::MayRun},
    // Kernels before 3.17 have no getrandom: the name comes from /dev/urandom,
    // and only without that too is there no directory.
    {"random_source_without_getrandom",
     {"FAULT_CALL=getrandom", "FAULT_TIMES=1000"},
     nullptr,
     "fr_FR.UTF-8",
     0,
     Out::NoticeAndScript,
     Err::Nothing,
     nullptr,
     Script::Runs},
    {"no_random_source",
     {"FAULT_CALL=getrandom", "FAULT_TIMES=1000", "FAULT_MISSING=/dev/urandom"},
     nullptr,
     "fr_FR.UTF-8",
     1,
     Out::Nothing,
     Err::NoTempDir,
     nullptr,
     Script::DoesNotRun},
    {"start_directory_unknown",
     {"FAULT_CALL=getcwd"},
     nullptr,
     "fr_FR.UTF-8",
     0,
     Out::NoticeAndScript,
     Err::NoCwd,
     nullptr,
     Script::Runs},
};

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
  const Texts& t = std::string_view(c.lang) == "C" ? kIso : kUtf8;
  Launch r = box.MakeLaunch(c.launcher, {kArgument}, c.lang);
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
  switch (c.err) {
    case Err::Nothing:
      EXPECT_EQ(o.err, "");
      break;
    case Err::NoMemory:
      EXPECT_EQ(o.err, FailureMessage(t, t.noMemory));
      break;
    case Err::NoTempDir:
      EXPECT_EQ(o.err, FailureMessage(t, t.noTempDir));
      break;
    case Err::NoCwd:
      EXPECT_NE(o.err.find(t.noCwd), std::string::npos) << o.err;
      EXPECT_NE(o.err.find(DefaultTaken(t, box.tmp)), std::string::npos) << o.err;
      EXPECT_EQ(ScriptArgv(box.ScriptRecord()).back(), "--lzma=" + box.tmp);
      break;
    case Err::DecoderText:
      EXPECT_NE(o.err.find(c.decoderText), std::string::npos) << o.err;
      break;
    case Err::NoneOfTheLaunchers:
      EXPECT_EQ(o.err.find(t.closing), std::string::npos) << o.err;
      break;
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
enum class Says { Nothing, DecoderText, InstallError };
struct BrokenCase {
  const char* name;
  const char* launcher;
  const char* tar;  // fake tar first on PATH; nullptr: the real one
  Says says;
  const char* decoderText = nullptr;
  bool pathWithoutTar = false;
};
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

const BrokenCase kBroken[] = {
    {"truncated_stream", BB_LAUNCHER_TRUNCATED, nullptr, Says::DecoderText, "Decoding error = 1"},
    {"bad_properties", BB_LAUNCHER_BADPROPS, nullptr, Says::DecoderText,
     "Error: Incorrect stream properties"},
    {"stream_shorter_than_header", BB_LAUNCHER_SHORT, nullptr, Says::DecoderText,
     "Error: Can not read input file"},
    // The archive arrives whole, but the stream ends before its stored size.
    {"stored_size_past_the_archive", BB_LAUNCHER_OVERSIZED, nullptr, Says::Nothing},
    {"tar_fails", BB_LAUNCHER_RECORD, "failing", Says::InstallError},
    {"tar_killed", BB_LAUNCHER_RECORD, "killed", Says::InstallError},
    {"tar_unpacks_then_fails", BB_LAUNCHER_RECORD, "unpacks_then_fails", Says::InstallError},
    // tar gone before reading: the launcher's write fails instead of the
    // launcher being killed by SIGPIPE.
    {"tar_ends_without_reading", BB_LAUNCHER_BIG, "early", Says::DecoderText,
     "Error: Can not write output file"},
    {"no_tar_on_path", BB_LAUNCHER_BIG, nullptr, Says::DecoderText,
     "Error: Can not write output file", true},
};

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
  switch (c.says) {
    case Says::Nothing:
      EXPECT_EQ(o.err, "");
      break;
    case Says::DecoderText:
      EXPECT_EQ(o.err, FailureMessage(kUtf8, c.decoderText));
      break;
    case Says::InstallError:
      EXPECT_EQ(o.err, FailureMessage(kUtf8, kUtf8.installError));
      break;
  }
  EXPECT_FALSE(box.ScriptRecord().started)
      << "the install stage ran on a tree that was not unpacked";
  EXPECT_EQ(box.Leftovers(), std::vector<std::string>{});
}

// A TMPDIR too small for the product: tar fails part-way, and the user is
// told that the installation failed.
TEST(FullTmpdir, SaysTheInstallationFailed) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  Sandbox box;
  if (mount("bb-small", box.tmp.c_str(), "tmpfs", 0, "size=256k,mode=0755") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << strerror(errno);
  Launch r = box.MakeLaunch(BB_LAUNCHER_BIG, {"--install_path=/opt/u"});
  Outcome o = RunLauncher(r);
  const std::vector<std::string> left = box.Leftovers();
  umount2(box.tmp.c_str(), MNT_DETACH);
  EXPECT_EQ(o.ExitCode(), 1) << o.Describe();
  EXPECT_EQ(o.err, FailureMessage(kUtf8, kUtf8.installError));
  EXPECT_FALSE(box.ScriptRecord().started);
  EXPECT_EQ(left, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, Broken, testing::ValuesIn(kBroken),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace bb
