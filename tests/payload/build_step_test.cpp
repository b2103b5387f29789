// The build step that turns a product directory or a prepared stream into the
// stream a launcher embeds: its scripts run by cmake, and small projects of
// their own around payload_stream_from_dir and payload_stream_from_file,
// built again after each change.

#include <dirent.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <linux/magic.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/payload/cmake_runs.h"
#include "tests/support/files.h"
#include "tests/support/lzma_streams.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

using support::kStreamHeaderSize;
using support::ReadFile;
using support::RunBounded;
using support::SampleBytes;
using support::SdkLzmaAlone;
using support::SharedScratchDir;
using support::ShellQuoted;
using support::WithStoredSize;
using support::WriteFile;
using support::XzLzmaAlone;

namespace {

// The inode and modification time of `path`: a stream packed again is a new
// file, one left alone keeps both.
std::string FileIdentity(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return "missing";
  return std::to_string(status.st_ino) + "@" + std::to_string(status.st_mtim.tv_sec) + "." +
         std::to_string(status.st_mtim.tv_nsec);
}

// Runs `command` in `dir`.
void RunIn(const std::string& dir, const std::string& command) {
  ASSERT_EQ(RunBounded("cd " + ShellQuoted(dir) + " && " + command), 0) << command;
}

// A project in `dir` whose one target makes <dir>/build/s.lzma from `input`
// with `function` (payload_stream_from_dir or payload_stream_from_file) and
// its `options`, configured and built once, the build with `environment`.
void BuildStreamProject(const std::string& dir, const std::string& function,
                        const std::string& input, const std::string& options = "",
                        const std::string& environment = kNoEpoch) {
  WriteProject(dir, function + "(${CMAKE_BINARY_DIR}/s.lzma " + input + options +
                        ")\nadd_custom_target(stream ALL DEPENDS ${CMAKE_BINARY_DIR}/s.lzma)\n");
  const CmakeRun configured = ConfigureProject(dir);
  ASSERT_EQ(configured.status, 0) << configured.log;
  const CmakeRun built = BuildProject(dir, environment);
  ASSERT_EQ(built.status, 0) << built.log;
}

// Under one SOURCE_DATE_EPOCH, earlier than every file's time, the tree alone
// makes the bytes: neither its files' times nor where it lies changes them.
TEST(BuildStepTest, SameTreeGivesTheSameStreamUnderOneEpoch) {
  const std::string product = SharedScratchDir() + "/same";
  const std::string elsewhere = SharedScratchDir() + "/same-elsewhere";
  ASSERT_EQ(RunBounded("cp -a " + ShellQuoted(DEMO_DIR) + " " + ShellQuoted(product)), 0);
  const std::string first = MakeStream(product, SharedScratchDir() + "/same1.lzma", kEpoch2000);
  ASSERT_EQ(RunBounded("find " + ShellQuoted(product) + " -exec touch -d 2001-02-03 {} +"), 0);
  const std::string second = MakeStream(product, SharedScratchDir() + "/same2.lzma", kEpoch2000);
  ASSERT_EQ(RunBounded("cp -a " + ShellQuoted(product) + " " + ShellQuoted(elsewhere) +
                       " && find " + ShellQuoted(elsewhere) + " -exec touch -d 2010-05-06 {} +"),
            0);
  const std::string third = MakeStream(elsewhere, SharedScratchDir() + "/same3.lzma", kEpoch2000);
  ASSERT_GT(first.size(), kStreamHeaderSize);
  EXPECT_TRUE(first == second) << "the stream depends on the files' times";
  EXPECT_TRUE(first == third) << "the stream depends on where the directory lies";
  EXPECT_FALSE(MakeStream(product, SharedScratchDir() + "/same4.lzma") == second)
      << "without the epoch too, the archive holds other times than the files' own";
}

// A directory on a tmpfs, which lists its entries in the order they were made
// (or the reverse of it), unlike the hashed order of most disk file systems:
// a tmpfs mounted for the test where that is allowed, else /dev/shm.
class TmpfsDir {
 public:
  TmpfsDir() {
    const std::string mountPoint = SharedScratchDir() + "/tmpfs";
    if (mkdir(mountPoint.c_str(), 0700) == 0 &&
        mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=16m,mode=0700") == 0) {
      path_ = mountPoint;
      mounted_ = true;
      return;
    }
    struct statfs shm {};
    std::string pattern = "/dev/shm/payloadtest.XXXXXX";
    if (statfs("/dev/shm", &shm) == 0 && shm.f_type == TMPFS_MAGIC &&
        mkdtemp(pattern.data()) != nullptr)
      path_ = pattern;
  }
  ~TmpfsDir() {
    if (mounted_)
      (void)umount2(path_.c_str(), MNT_DETACH);
    else if (!path_.empty())
      (void)RunBounded("rm -rf " + ShellQuoted(path_));
  }
  TmpfsDir(const TmpfsDir&) = delete;
  TmpfsDir& operator=(const TmpfsDir&) = delete;

  // Empty when no tmpfs could be had.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

// The names in `dir` in the order the file system lists them.
std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  DIR* stream = opendir(dir.c_str());
  if (stream == nullptr) return names;
  while (const dirent* entry = readdir(stream)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  (void)closedir(stream);
  return names;
}

// A product whose entries are made in name order, or in the reverse order.
void MakeProductInOrder(const std::string& productDir, bool reversed) {
  std::vector<std::string> names = {"INSTALL", "alpha", "beta", "delta", "gamma", "omega"};
  if (reversed) std::reverse(names.begin(), names.end());
  const std::string top = productDir + "/UlvekLumena";
  ASSERT_EQ(RunBounded("mkdir -p " + ShellQuoted(top)), 0);
  for (const std::string& name : names) {
    if (name == "INSTALL") {
      WriteFile(top + "/INSTALL", "#!/bin/sh\nexit 0\n");
      ASSERT_EQ(chmod((top + "/INSTALL").c_str(), 0755), 0);
    } else if (name == "delta") {
      ASSERT_EQ(mkdir((top + "/delta").c_str(), 0755), 0);
      for (const std::string& inner : reversed ? std::vector<std::string>{"z", "m", "a"}
                                               : std::vector<std::string>{"a", "m", "z"})
        WriteFile(top + "/delta/" + inner, inner + "\n");
    } else {
      WriteFile(top + "/" + name, name + "\n");
    }
  }
}

// The archive's members go in name order, whatever order the directory lists
// them in: two products made in opposite orders on a tmpfs give one stream.
TEST(BuildStepTest, StreamDoesNotDependOnTheOrderEntriesWereMade) {
  const TmpfsDir tmpfs;
  if (tmpfs.Path().empty()) GTEST_SKIP() << "no tmpfs: neither a mount nor /dev/shm";
  const std::string forward = tmpfs.Path() + "/forward";
  const std::string backward = tmpfs.Path() + "/backward";
  MakeProductInOrder(forward, false);
  MakeProductInOrder(backward, true);
  for (const char* dir : {"/UlvekLumena", "/UlvekLumena/delta"})
    ASSERT_NE(Listing(forward + dir), Listing(backward + dir))
        << "the tmpfs lists " << dir << " in the same order both times; the test shows nothing";

  // Made a moment apart, the two trees may differ in their times: the epoch
  // clamps them all to one.
  const std::string fromForward =
      MakeStream(forward, SharedScratchDir() + "/forward.lzma", kEpoch2000);
  const std::string fromBackward =
      MakeStream(backward, SharedScratchDir() + "/backward.lzma", kEpoch2000);
  ASSERT_GT(fromForward.size(), kStreamHeaderSize);
  EXPECT_TRUE(fromForward == fromBackward) << "the stream depends on the directory's order";
}

// Before it packs, the build says what: the files (links included), the
// directories and the files' size; after, the stream's size and the time.
TEST(BuildStepTest, PackingSaysWhatItPacks) {
  struct Case {
    const char* name;
    const char* make;    // run in the product directory
    const char* before;  // after "-- Packing <product>/UlvekLumena: "
  };
  const Case kCases[] = {
      {"the script alone", "printf '#!/bin/sh\\n' > UlvekLumena/INSTALL",
       "1 file in 1 directory, 10 bytes"},
      {"files, a link and a directory",
       "printf '#!/bin/sh\\n' > UlvekLumena/INSTALL && mkdir UlvekLumena/doc && "
       "head -c 3072 /dev/zero > UlvekLumena/doc/zeros && ln -s doc UlvekLumena/LIEN",
       "3 files in 2 directories, 3.0 KiB"},
      {"1.5 MiB", "head -c 1572864 /dev/zero > UlvekLumena/INSTALL",
       "1 file in 1 directory, 1.5 MiB"},
  };
  int index = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string product = SharedScratchDir() + "/said" + std::to_string(++index);
    const std::string stream = product + ".lzma";
    ASSERT_EQ(RunBounded("mkdir -p " + ShellQuoted(product + "/UlvekLumena")), 0);
    RunIn(product, std::string(c.make) + " && chmod +x UlvekLumena/INSTALL");
    const CmakeRun run = RunMakeStream(product, stream);
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(Printed(run, "-- Packing " + product + "/UlvekLumena: " + c.before)) << run.log;
    // Every stream here is shorter than 1 KiB.
    EXPECT_TRUE(Printed(run, "-- Packed " + product + "/UlvekLumena into " +
                                 std::to_string(ReadFile(stream).size()) + " bytes in "))
        << run.log;
  }
}

TEST(BuildStepTest, StreamOf2GiBFailsTheBuild) {
  const std::string big = SharedScratchDir() + "/big.lzma";
  ASSERT_EQ(RunBounded("truncate -s 2147483648 " + ShellQuoted(big)), 0);
  const CmakeRun run =
      RunLogged("cmake -DINPUT=" + ShellQuoted(big) + " -DOUTPUT=" + ShellQuoted(big + ".out") +
                " -P " + ShellQuoted(std::string(PAYLOAD_SCRIPTS_DIR) + "/copy_stream.cmake"));
  EXPECT_NE(run.status, 0);
  EXPECT_TRUE(Printed(run, "is 2147483648 bytes; it must be shorter than 2^31 bytes")) << run.log;
  EXPECT_NE(access((big + ".out").c_str(), F_OK), 0);
}

// Each change to the product, one after the other, and the build after it:
// the stream is packed again exactly when something it is made of changed.
TEST(BuildStepTest, StreamFollowsEveryChangeOfTheProduct) {
  const std::string dir = SharedScratchDir() + "/follow";
  const std::string product = dir + "/product";
  const std::string stream = dir + "/build/s.lzma";
  ASSERT_EQ(RunBounded("mkdir -p " + ShellQuoted(dir) + " && cp -a " + ShellQuoted(DEMO_DIR) + " " +
                       ShellQuoted(product)),
            0);
  ASSERT_NO_FATAL_FAILURE(BuildStreamProject(dir, "payload_stream_from_dir", product));

  struct Change {
    const char* name;
    const char* command;  // run in the product directory
    bool packs;
    const char* environment = kNoEpoch;  // of the build
  };
  const Change kChanges[] = {
      {"nothing", "true", false},
      {"a file edited", "echo 'echo encore' >> UlvekLumena/INSTALL", true},
      {"a mode alone", "chmod 0600 UlvekLumena/LISEZMOI.html", true},
      {"a time alone", "touch -d 2001-02-03 UlvekLumena/LISEZMOI.html", true},
      {"an empty file added", ": > UlvekLumena/VIDE", true},
      {"a directory and a file in it added",
       "mkdir UlvekLumena/doc && echo x > UlvekLumena/doc/NOTE", true},
      {"a file removed", "rm UlvekLumena/doc/NOTE", true},
      {"a link added", "ln -s LISEZMOI.html UlvekLumena/LIEN", true},
      {"a link pointed elsewhere", "ln -sfn VIDE UlvekLumena/LIEN", true},
      {"an entry beside UlvekLumena added", "echo x > NOTES", false},
      {"SOURCE_DATE_EPOCH set", "true", true, kEpoch2000},
      {"the same SOURCE_DATE_EPOCH", "true", false, kEpoch2000},
      {"another SOURCE_DATE_EPOCH", "true", true, "env SOURCE_DATE_EPOCH=946684801"},
      {"SOURCE_DATE_EPOCH unset", "true", true},
      {"nothing again", "true", false},
  };
  std::string previous = ReadFile(stream);
  ASSERT_GT(previous.size(), kStreamHeaderSize);
  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.name);
    const std::string identity = FileIdentity(stream);
    RunIn(product, change.command);
    const CmakeRun built = BuildProject(dir, change.environment);
    ASSERT_EQ(built.status, 0) << built.log;
    const std::string current = ReadFile(stream);
    if (change.packs) {
      EXPECT_TRUE(Printed(built, "Packing")) << built.log;
      EXPECT_FALSE(current == previous) << "the stream kept the product's old state";
    } else {
      EXPECT_FALSE(Printed(built, "Packing")) << built.log;
      EXPECT_EQ(FileIdentity(stream), identity) << "the stream was written again";
    }
    previous = current;
  }
}

// A prepared stream replaced by another file of the same size, dated before
// the one it replaces, the way cp -p, mv or unpacking an archive leave it.
TEST(BuildStepTest, PreparedStreamFollowsItsFile) {
  const std::string dir = SharedScratchDir() + "/prepared";
  const std::string prepared = dir + "/prepared.lzma";
  const std::string embedded = dir + "/build/s.lzma";
  const std::string original = XzLzmaAlone(SampleBytes(5000));
  ASSERT_EQ(RunBounded("mkdir -p " + ShellQuoted(dir)), 0);
  WriteFile(prepared, original);
  // What the streams hold does not matter here: each is taken, with a warning.
  ASSERT_NO_FATAL_FAILURE(
      BuildStreamProject(dir, "payload_stream_from_file", prepared, " PAYLOAD_STREAM_CHECK OFF"));
  ASSERT_TRUE(ReadFile(embedded) == original);

  struct Replacement {
    const char* name;
    const char* command;  // run in the project directory
    bool takes;
  };
  // `older` is written anew before each row, always dated 2001-02-03; after
  // cp -p only the time tells the streams apart, after mv only the inode.
  const Replacement kReplacements[] = {
      {"nothing", "true", false},
      {"copied over with cp -p", "cp -p older prepared.lzma", true},
      {"moved over with mv", "mv older prepared.lzma", true},
      {"nothing again", "true", false},
  };
  char variant = 0;
  for (const Replacement& replacement : kReplacements) {
    SCOPED_TRACE(replacement.name);
    std::string older = original;
    older.back() = static_cast<char>(older.back() ^ ++variant);
    WriteFile(dir + "/older", older);
    RunIn(dir, "touch -d 2001-02-03 older");
    const std::string identity = FileIdentity(embedded);
    const std::string before = ReadFile(embedded);
    RunIn(dir, replacement.command);
    const CmakeRun built = BuildProject(dir);
    ASSERT_EQ(built.status, 0) << built.log;
    EXPECT_TRUE(ReadFile(embedded) == ReadFile(prepared)) << "the old stream stays embedded";
    if (replacement.takes)
      EXPECT_FALSE(ReadFile(embedded) == before);
    else
      EXPECT_EQ(FileIdentity(embedded), identity) << "the stream was taken again";
  }
}

// What configuring refuses: a product or a stream that cannot give a working
// launcher, and nothing that can. Each case has a project of its own.
TEST(BuildStepTest, ConfigureRefusesWhatCannotWork) {
  struct Case {
    const char* name;
    const char* make;  // run in the case's directory to make `product` or `stream`
    bool isStream;
    const char* message;  // after "PAYLOAD_DIR <product>" or "PAYLOAD_STREAM <stream>"; null:
                          // accepted
  };
  const Case kCases[] = {
      {"no UlvekLumena", "mkdir -p product/Autre", false, " holds no UlvekLumena directory"},
      {"no install script", "mkdir -p product/UlvekLumena && echo x > product/UlvekLumena/LISEZMOI",
       false, ": the install script @/UlvekLumena/INSTALL is missing"},
      {"a dangling link as install script",
       "mkdir -p product/UlvekLumena && ln -s ailleurs product/UlvekLumena/INSTALL", false,
       ": the install script @/UlvekLumena/INSTALL is missing"},
      {"an install script without execute permission",
       "mkdir -p product/UlvekLumena && echo exit > product/UlvekLumena/INSTALL && "
       "chmod 0644 product/UlvekLumena/INSTALL",
       false, ": the install script @/UlvekLumena/INSTALL is not an executable file"},
      // tar hands the unpacked script to whoever runs the launcher.
      {"an install script that only others may execute",
       "mkdir -p product/UlvekLumena && echo exit > product/UlvekLumena/INSTALL && "
       "chmod 0655 product/UlvekLumena/INSTALL",
       false, ": the install script @/UlvekLumena/INSTALL is not an executable file"},
      {"a directory as install script", "mkdir -p product/UlvekLumena/INSTALL", false,
       ": the install script @/UlvekLumena/INSTALL is not an executable file"},
      // tar packs a link as a link: the unpacked script would lead nowhere.
      {"a link to an executable file as install script",
       "mkdir -p product/UlvekLumena && printf '#!/bin/sh\\n' > product/real && "
       "chmod +x product/real && ln -s ../real product/UlvekLumena/INSTALL",
       false,
       ": the install script @/UlvekLumena/INSTALL is a symbolic link, and tar packs only the "
       "link: replace the link by the file itself"},
      {"UlvekLumena as a link to the product's directory",
       "mkdir -p real/UlvekLumena product && printf '#!/bin/sh\\n' > real/UlvekLumena/INSTALL && "
       "chmod +x real/UlvekLumena/INSTALL && ln -s ../real/UlvekLumena product/UlvekLumena",
       false,
       ": @/UlvekLumena is a symbolic link, and tar packs only the link: replace the link by the "
       "directory itself"},
      {"DOS line ends",
       "mkdir -p product/UlvekLumena && printf '#!/bin/sh\\r\\nexit 0\\r\\n' > "
       "product/UlvekLumena/INSTALL && chmod +x product/UlvekLumena/INSTALL",
       false,
       ": the install script @/UlvekLumena/INSTALL has DOS line ends: its #! line ends in a "
       "carriage return, which the system keeps in the interpreter's name: convert INSTALL to "
       "Unix line ends"},
      {"DOS line ends after a #! line with an argument",
       "mkdir -p product/UlvekLumena && printf '#!/bin/sh -e\\r\\nexit 0\\r\\n' > "
       "product/UlvekLumena/INSTALL && chmod +x product/UlvekLumena/INSTALL",
       false, ": the install script @/UlvekLumena/INSTALL has DOS line ends"},
      // execvp runs a file without a #! line through /bin/sh, which takes a
      // carriage return for part of a word, not of a program's name.
      {"DOS line ends without a #! line",
       "mkdir -p product/UlvekLumena && printf 'exit 0\\r\\n' > product/UlvekLumena/INSTALL && "
       "chmod +x product/UlvekLumena/INSTALL",
       false, nullptr},
      {"a carriage return only after the #! line",
       "mkdir -p product/UlvekLumena && printf '#!/bin/sh\\nexit 0 # \\r\\n' > "
       "product/UlvekLumena/INSTALL && chmod +x product/UlvekLumena/INSTALL",
       false, nullptr},
      {"a stream naming no file", "true", true, " names no file"},
      {"a stream naming a directory", "mkdir stream", true, " names no file"},
  };
  int index = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string dir = SharedScratchDir() + "/refused" + std::to_string(++index);
    const std::string input = dir + (c.isStream ? "/stream" : "/product");
    WriteProject(dir,
                 std::string(c.isStream ? "payload_stream_from_file" : "payload_stream_from_dir") +
                     "(${CMAKE_BINARY_DIR}/s.lzma " + input + ")\n");
    RunIn(dir, c.make);
    const CmakeRun run = ConfigureProject(dir);
    if (c.message == nullptr) {
      EXPECT_EQ(run.status, 0) << run.log;
      continue;
    }
    std::string message = c.message;
    if (const size_t at = message.find('@'); at != std::string::npos) message.replace(at, 1, input);
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(Printed(
        run, std::string(c.isStream ? "PAYLOAD_STREAM " : "PAYLOAD_DIR ") + input + message))
        << run.log;
  }
}

// A product that worked when it was configured and was broken afterwards:
// the packing step refuses it too, and packs it again once it is mended.
TEST(BuildStepTest, PackingRefusesAProductBrokenSinceConfiguring) {
  const std::string dir = SharedScratchDir() + "/broken";
  const std::string product = dir + "/product";
  const std::string stream = dir + "/build/s.lzma";
  ASSERT_EQ(RunBounded("mkdir -p " + ShellQuoted(dir) + " && cp -a " + ShellQuoted(DEMO_DIR) + " " +
                       ShellQuoted(product)),
            0);
  // The epoch hides the times that moving entries about gives UlvekLumena.
  ASSERT_NO_FATAL_FAILURE(
      BuildStreamProject(dir, "payload_stream_from_dir", product, "", kEpoch2000));
  const std::string good = ReadFile(stream);

  struct Step {
    const char* name;
    const char* command;  // run in UlvekLumena
    const char* refusal;  // after "PAYLOAD_DIR <product>: ", @ for <product>; null: builds
  };
  const Step kSteps[] = {
      {"execute permission taken away", "chmod -x INSTALL",
       "the install script @/UlvekLumena/INSTALL is not an executable file"},
      {"execute permission given back", "chmod +x INSTALL", nullptr},
      {"script moved away", "mv INSTALL ../INSTALL.moved",
       "the install script @/UlvekLumena/INSTALL is missing"},
      {"script put back", "mv ../INSTALL.moved INSTALL", nullptr},
      {"script replaced by a link to it",
       "mv INSTALL ../INSTALL.real && ln -s ../INSTALL.real INSTALL",
       "the install script @/UlvekLumena/INSTALL is a symbolic link"},
      {"link replaced by the script", "rm INSTALL && mv ../INSTALL.real INSTALL", nullptr},
      {"DOS line ends", "sed -i 's/$/\\r/' INSTALL",
       "the install script @/UlvekLumena/INSTALL has DOS line ends"},
      {"Unix line ends again", "sed -i 's/\\r$//' INSTALL", nullptr},
      {"UlvekLumena replaced by a link to it",
       "cd .. && mv UlvekLumena Ailleurs && ln -s Ailleurs UlvekLumena",
       "@/UlvekLumena is a symbolic link"},
      {"link replaced by UlvekLumena", "cd .. && rm UlvekLumena && mv Ailleurs UlvekLumena",
       nullptr},
  };
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.name);
    RunIn(product + "/UlvekLumena", step.command);
    const CmakeRun built = BuildProject(dir, kEpoch2000);
    if (step.refusal != nullptr) {
      std::string refusal = step.refusal;
      refusal.replace(refusal.find('@'), 1, product);
      EXPECT_NE(built.status, 0);
      EXPECT_TRUE(Printed(built, "PAYLOAD_DIR " + product + ": " + refusal)) << built.log;
    } else {
      EXPECT_EQ(built.status, 0) << built.log;
      EXPECT_TRUE(Printed(built, "Packing")) << built.log;
      EXPECT_TRUE(ReadFile(stream) == good) << "the mended product packs other bytes";
    }
  }
}

// A tar archive of `members`, made by GNU tar in a fresh directory after
// `make` has run there.
std::string TarArchive(const std::string& make, const std::string& members = "UlvekLumena") {
  static int s_count = 0;
  const std::string dir = SharedScratchDir() + "/tar" + std::to_string(++s_count);
  const std::string archive = dir + ".tar";
  EXPECT_EQ(RunBounded("mkdir " + ShellQuoted(dir) + " && cd " + ShellQuoted(dir) + " && " + make +
                       " && tar -cf " + ShellQuoted(archive) + " " + members),
            0)
      << make;
  return ReadFile(archive);
}

// `input` through the filter `command` (gzip -c, ...).
std::string Filtered(const std::string& input, const std::string& command) {
  static int s_count = 0;
  const std::string in = SharedScratchDir() + "/filter" + std::to_string(++s_count);
  WriteFile(in, input);
  EXPECT_EQ(RunBounded(command + " < " + ShellQuoted(in) + " > " + ShellQuoted(in + ".out")), 0)
      << command;
  return ReadFile(in + ".out");
}

// `text` with its # replaced by `size`.
std::string WithSize(std::string text, size_t size) {
  if (const size_t at = text.find('#'); at != std::string::npos)
    text.replace(at, 1, std::to_string(size));
  return text;
}

constexpr char kGoodProduct[] =
    "mkdir UlvekLumena && printf '#!/bin/sh\\nexit 0\\n' > UlvekLumena/INSTALL && "
    "chmod 0755 UlvekLumena/INSTALL && echo lisez-moi > UlvekLumena/LISEZMOI";

// A project in `dir` that takes each of `streams` as a prepared stream,
// <dir>/in<n> into <dir>/build/s<n>.lzma for the target s<n>, with `options`.
void WriteStreamsProject(const std::string& dir, const std::vector<std::string>& streams,
                         const std::string& options, const std::string& targetOptions = "") {
  std::string body = options;
  for (size_t i = 0; i < streams.size(); ++i) {
    const std::string n = std::to_string(i);
    body += "payload_stream_from_file(${CMAKE_BINARY_DIR}/s" + n + ".lzma " + dir + "/in" + n +
            ")\nadd_custom_target(s" + n + targetOptions + " DEPENDS ${CMAKE_BINARY_DIR}/s" + n +
            ".lzma)\n";
  }
  WriteProject(dir, body);
  for (size_t i = 0; i < streams.size(); ++i)
    WriteFile(dir + "/in" + std::to_string(i), streams[i]);
}

// Each prepared stream is decoded and checked before it is taken: every one
// the launcher installs from is taken as it is and listed, every other one
// refused with its cause. Each is built on its own, a refusal failing it.
TEST(BuildStepTest, PreparedStreamIsCheckedBeforeItIsTaken) {
  const std::string tar = TarArchive(kGoodProduct);
  const std::string eos = SdkLzmaAlone(tar, "-lc8 -lp4 -pb4 -eos");
  struct Case {
    const char* name;
    std::string bytes;
    const char* cause;  // after "PAYLOAD_STREAM <file> ", # for its size; null: taken
  };
  const std::vector<Case> kCases = {
      {"the shipped settings", XzLzmaAlone(tar), nullptr},
      {"lc 8, lp 4 and a stored size", SdkLzmaAlone(tar, "-lc8 -lp4"), nullptr},
      {"lc 8, lp 4, pb 4 and an end marker", eos, nullptr},
      {"a stored size and an end marker", WithStoredSize(eos, tar.size()), nullptr},
      {"member names that begin with ./", XzLzmaAlone(TarArchive(kGoodProduct, "./UlvekLumena")),
       nullptr},
      {"an xz file", Filtered(tar, "xz -c"),
       "is an xz file, not an LZMA-alone stream: make the stream with `xz --format=lzma`, not "
       "plain `xz`"},
      {"a gzip file", Filtered(tar, "gzip -c"),
       "is a gzip file, not an LZMA-alone stream: decompress it and make the stream from the tar "
       "archive with `xz --format=lzma`"},
      {"a bzip2 file", Filtered(tar, "bzip2 -c"),
       "is a bzip2 file, not an LZMA-alone stream: decompress it and make the stream from the tar "
       "archive with `xz --format=lzma`"},
      {"a zstd file", Filtered(tar, "zstd -q -c"),
       "is a zstd file, not an LZMA-alone stream: decompress it and make the stream from the tar "
       "archive with `xz --format=lzma`"},
      {"a bare tar archive", tar,
       "is a bare tar archive, not an LZMA-alone stream: compress it with `xz --format=lzma`"},
      {"an empty file", "",
       "is 0 bytes and does not decode as an LZMA-alone stream: Error: Can not read input file"},
      {"properties byte 225", "\xE1" + XzLzmaAlone(tar).substr(1),
       "is # bytes and does not decode as an LZMA-alone stream: Error: Incorrect stream "
       "properties"},
      {"the first half of a stream", XzLzmaAlone(tar).substr(0, XzLzmaAlone(tar).size() / 2),
       "is # bytes and does not decode as an LZMA-alone stream: Decoding error = 1"},
      {"a stored size past the data", WithStoredSize(XzLzmaAlone(tar), tar.size() + 1),
       "is # bytes and does not decode as an LZMA-alone stream: the stream ends before the size "
       "stored in its header"},
      {"no tar archive", XzLzmaAlone(SampleBytes(5000)),
       "decodes, but not to a tar archive that tar can list ("},
      {"another top directory",
       XzLzmaAlone(TarArchive("mkdir Autre && : > Autre/INSTALL", "Autre")),
       "decodes to a tar archive without UlvekLumena/INSTALL, the install script that the "
       "launcher runs"},
      {"an install script without execute permission",
       XzLzmaAlone(TarArchive(std::string(kGoodProduct) + " && chmod 0644 UlvekLumena/INSTALL")),
       "holds UlvekLumena/INSTALL without execute permission for its owner (-rw-r--r--): give it "
       "execute permission (chmod +x) before packing"},
      {"a link as install script",
       XzLzmaAlone(TarArchive("mkdir UlvekLumena && ln -s LISEZMOI UlvekLumena/INSTALL")),
       "holds UlvekLumena/INSTALL as a symbolic link, not a regular file: replace the link by the "
       "file itself"},
      {"a directory as install script", XzLzmaAlone(TarArchive("mkdir -p UlvekLumena/INSTALL")),
       "holds UlvekLumena/INSTALL as a directory, not a regular file"},
  };
  const std::string dir = SharedScratchDir() + "/checked";
  std::vector<std::string> streams;
  for (const Case& c : kCases) streams.push_back(c.bytes);
  WriteStreamsProject(dir, streams, "");
  const CmakeRun configured = ConfigureProject(dir);
  ASSERT_EQ(configured.status, 0) << configured.log;

  for (size_t i = 0; i < kCases.size(); ++i) {
    const Case& c = kCases[i];
    SCOPED_TRACE(c.name);
    const std::string n = std::to_string(i);
    const std::string taken = dir + "/build/s" + n + ".lzma";
    const CmakeRun built = RunLogged(std::string(kNoEpoch) + " cmake --build " +
                                     ShellQuoted(dir + "/build") + " --target s" + n);
    if (c.cause == nullptr) {
      EXPECT_EQ(built.status, 0) << built.log;
      EXPECT_TRUE(ReadFile(taken) == c.bytes) << "not taken as it is";
      EXPECT_NE(ReadFile(taken + ".contents").find("UlvekLumena/INSTALL\n"), std::string::npos)
          << ReadFile(taken + ".contents");
    } else {
      EXPECT_NE(built.status, 0);
      EXPECT_TRUE(Printed(
          built, "PAYLOAD_STREAM " + dir + "/in" + n + " " + WithSize(c.cause, c.bytes.size())))
          << built.log;
      EXPECT_FALSE(support::Exists(taken)) << "a refused stream was taken";
    }
  }
}

// With PAYLOAD_STREAM_CHECK OFF, a stream the launcher cannot install from is
// taken as it is, for a launcher that must fail: the build warns, with the
// cause.
TEST(BuildStepTest, WithTheCheckOffAStreamIsTakenAsItIsWithAWarning) {
  const std::string good = XzLzmaAlone(TarArchive(kGoodProduct));
  struct Case {
    const char* name;
    std::string bytes;
    const char* warning;  // after "PAYLOAD_STREAM <file> ", # for its size; null: none
  };
  const std::vector<Case> kCases = {
      {"empty", "",
       "is 0 bytes and does not decode as an LZMA-alone stream: Error: Can not read input file; "
       "it is embedded as it is, since PAYLOAD_STREAM_CHECK is OFF"},
      {"12 bytes", good.substr(0, 12),
       "is 12 bytes and does not decode as an LZMA-alone stream: Error: Can not read input file; "
       "it is embedded as it is, since PAYLOAD_STREAM_CHECK is OFF"},
      {"properties byte 225", "\xE1" + good.substr(1),
       "is # bytes and does not decode as an LZMA-alone stream: Error: Incorrect stream "
       "properties; it is embedded as it is, since PAYLOAD_STREAM_CHECK is OFF"},
      {"properties byte 255", "\xFF" + good.substr(1),
       "is # bytes and does not decode as an LZMA-alone stream: Error: Incorrect stream "
       "properties; it is embedded as it is, since PAYLOAD_STREAM_CHECK is OFF"},
      {"the header alone", good.substr(0, kStreamHeaderSize),
       "is 13 bytes and does not decode as an LZMA-alone stream: Decoding error = 1; it is "
       "embedded as it is, since PAYLOAD_STREAM_CHECK is OFF"},
      {"a good stream", good, nullptr},
  };
  const std::string dir = SharedScratchDir() + "/warned";
  std::vector<std::string> streams;
  for (const Case& c : kCases) streams.push_back(c.bytes);
  // As -DPAYLOAD_STREAM_CHECK=OFF sets it for the whole build.
  WriteStreamsProject(dir, streams, "set(PAYLOAD_STREAM_CHECK OFF)\n", " ALL");
  const CmakeRun configured = ConfigureProject(dir);
  ASSERT_EQ(configured.status, 0) << configured.log;
  const CmakeRun built = BuildProject(dir);
  ASSERT_EQ(built.status, 0) << built.log;

  for (size_t i = 0; i < kCases.size(); ++i) {
    const Case& c = kCases[i];
    SCOPED_TRACE(c.name);
    const std::string input = dir + "/in" + std::to_string(i);
    EXPECT_TRUE(ReadFile(dir + "/build/s" + std::to_string(i) + ".lzma") == c.bytes)
        << "not embedded as it is";
    if (c.warning != nullptr)
      EXPECT_TRUE(
          Printed(built, "PAYLOAD_STREAM " + input + " " + WithSize(c.warning, c.bytes.size())))
          << built.log;
    else
      EXPECT_FALSE(Printed(built, "PAYLOAD_STREAM " + input + " is")) << built.log;
  }
}

}  // namespace
