// What configuring the project itself says about the payload that `setup`
// will carry, in a build directory of the test's own (tests left out).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/payload/cmake_runs.h"
#include "tests/support/files.h"
#include "tests/support/lzma_streams.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

using support::ReadFile;
using support::RunBounded;
using support::SampleBytes;
using support::ScratchDir;
using support::SharedScratchDir;
using support::ShellQuoted;
using support::WriteFile;
using support::XzLzmaAlone;

namespace {

// Serves both ways: text that must appear when the demo is the payload, and text that must not
// once a product or a stream was given.
constexpr char kDemoLine[] = "-- Packing the bundled demo product payload/demo";

TEST(ConfigureTest, SaysWhatSetupCarries) {
  const std::string product = SharedScratchDir() + "/product";
  const std::string crowded = SharedScratchDir() + "/crowded";
  const std::string stream = SharedScratchDir() + "/prepared.lzma";
  // The crowded copy gets a directory, a hidden file and a plain file beside the product, so that
  // the warning is tested on each kind of entry; ": >" creates an empty file.
  ASSERT_EQ(RunBounded("cp -a " + ShellQuoted(DEMO_DIR) + " " + ShellQuoted(product) +
                       " && cp -a " + ShellQuoted(DEMO_DIR) + " " + ShellQuoted(crowded) +
                       " && mkdir " + ShellQuoted(crowded + "/Documentation") + " && : > " +
                       ShellQuoted(crowded + "/.cache") + " && : > " +
                       ShellQuoted(crowded + "/LISEZMOI")),
            0);
  // Sample bytes will do in place of a packed product, since this test only configures and never
  // builds or runs setup.
  WriteFile(stream, XzLzmaAlone(SampleBytes(1000)));

  const std::string demoIgnored = "the directory " + product + " is ignored";
  const std::string beside = "PAYLOAD_DIR " + crowded + ": only UlvekLumena is packed";
  struct Case {
    const char* name;
    std::string arguments;
    std::vector<std::string> printed;
    std::vector<std::string> notPrinted;
  };
  // "CMake Warning" under notPrinted demands a configure without any warning. The cases that
  // expect one leave it out there and name its text under printed instead.
  const std::vector<Case> kCases = {
      {"nothing set", "", {kDemoLine}, {"CMake Warning"}},
      // A misspelt variable name would otherwise ship the demo unnoticed;
      // CMake's own warning names the variable.
      {"a misspelt PAYLOAD_DIR",
       "-DPAYLOAD_DlR=" + product,
       {kDemoLine, "Manually-specified variables were not used by the project: PAYLOAD_DlR"},
       {beside, demoIgnored}},
      {"a product", "-DPAYLOAD_DIR=" + product, {}, {kDemoLine, "CMake Warning"}},
      {"a product with entries beside UlvekLumena",
       "-DPAYLOAD_DIR=" + crowded,
       {beside + "; these entries beside it are not: .cache, Documentation, LISEZMOI"},
       {kDemoLine}},
      {"a prepared stream", "-DPAYLOAD_STREAM=" + stream, {}, {kDemoLine, "CMake Warning"}},
      {"a prepared stream and a product",
       "-DPAYLOAD_STREAM=" + stream + " -DPAYLOAD_DIR=" + product,
       {"Both PAYLOAD_STREAM and PAYLOAD_DIR are set: the stream " + stream + " is embedded and " +
        demoIgnored},
       {kDemoLine}},
  };
  int index = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new build directory for each case, configured1, configured2 and so on: CMake caches -D
    // values, so in a shared one the PAYLOAD_DIR of one case would still be set in the next.
    const std::string build = SharedScratchDir() + "/configured" + std::to_string(++index);
    // The arguments go in unquoted so that the shell splits them into separate -D options, as the
    // last case needs. The scratch paths inside them must therefore hold no white space or shell
    // characters.
    const CmakeRun run = RunLogged("cmake -S " + ShellQuoted(SOURCE_ROOT) + " -B " +
                                   ShellQuoted(build) + " -DBUILD_TESTING=OFF " + c.arguments);
    // Success is required of the warning cases too: these messages inform, they must not stop the
    // configure.
    EXPECT_EQ(run.status, 0) << run.log;
    for (const std::string& text : c.printed) EXPECT_TRUE(Printed(run, text)) << run.log;
    for (const std::string& text : c.notPrinted) EXPECT_FALSE(Printed(run, text)) << run.log;
  }
}

// The decoding driver allocates the probabilities whose fixed part the SDK
// keeps private, so configure must refuse a copy of the SDK that counts
// another fixed part.
TEST(ConfigureTest, RefusesAnSdkWithAnotherFixedPart) {
  const std::string sdk = LZMA_SDK_DIR;
  const std::string original = ReadFile(sdk + "/LzmaDec.c");
  const std::string define = "#define LZMA_BASE_SIZE 1846";
  const std::size_t at = original.find(define);
  // Stops here if the line is absent, since replace below would throw when given npos as its
  // position.
  ASSERT_NE(at, std::string::npos) << sdk << "/LzmaDec.c";
  const struct {
    const char* name;
    std::string define;  // in place of the original line, whose end stays
    std::string says;    // empty: the copy is accepted
  } kCases[] = {
      {"the same value", define, ""},
      {"another value", "#define LZMA_BASE_SIZE 1847", "defines LZMA_BASE_SIZE as 1847"},
      {"no value", "", "does not define LZMA_BASE_SIZE"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Made inside the loop, so each case has its own SDK copy and its own build directory, with no
    // cache from the case before.
    const ScratchDir copy("sdk");
    WriteFile(copy / "LzmaDec.h", ReadFile(sdk + "/LzmaDec.h"));
    // replace changes the string it is called on, so it works on a temporary copy and each case
    // starts from the unchanged text. With an empty define only the line's end remains, which
    // leaves a blank line.
    WriteFile(copy / "LzmaDec.c", std::string(original).replace(at, define.size(), c.define));
    const CmakeRun run =
        RunLogged("cmake -S " + ShellQuoted(SOURCE_ROOT) + " -B " + ShellQuoted(copy / "build") +
                  " -DBUILD_TESTING=OFF -DLZMA_SDK_DIR=" + ShellQuoted(copy.path()));
    // The unchanged define has to pass with these same two copied files. That shows the refusals
    // in the other cases come from the define and not from copying so little of the SDK.
    if (c.says.empty()) {
      EXPECT_EQ(run.status, 0) << run.log;
    } else {
      EXPECT_NE(run.status, 0) << run.log;
      // A nonzero status alone could come from any configure error, so the message is checked as
      // well. For 1847 it begins with the copy's path to LzmaDec.c, followed by "defines
      // LZMA_BASE_SIZE as 1847".
      EXPECT_TRUE(Printed(run, copy / "LzmaDec.c" + " " + c.says +
                                   ", but the decoding driver sizes the decoder's probabilities "
                                   "for 1846"))
          << run.log;
    }
  }
}

}  // namespace
