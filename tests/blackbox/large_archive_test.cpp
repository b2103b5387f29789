// A payload whose archive passes 4 GiB, more than a 32-bit count holds: it
// decodes to its last byte on every target, 32-bit ones included, both as
// the build step makes streams (end marker, no stored size) and with the
// archive's length stored, which the decoder counts down to 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/blackbox/sandbox.h"
#include "tests/blackbox/texts.h"
#include "tests/support/files.h"

namespace bb {

using support::ReadFile;
namespace {

struct LargeCase {
  const char* name;
  const char* launcher;
};
void PrintTo(const LargeCase& c, std::ostream* os) { *os << c.name; }

const LargeCase kLarge[] = {{"end_marker", BB_LAUNCHER_LARGE},
                            {"stored_size", BB_LAUNCHER_LARGE_SIZED}};

class LargeArchive : public testing::TestWithParam<LargeCase> {};

// tar reads the whole archive through (its 4 GiB member read, not written)
// and says how many bytes it read: a stream cut short, or decoded past its
// stored size, fails the run or the count.
TEST_P(LargeArchive, ReachesTarWhole) {
  const uint64_t length = std::stoull(ReadFile(BB_LARGE_ARCHIVE_LENGTH));
  ASSERT_GT(length, uint64_t{1} << 32) << "the archive does not pass 4 GiB";
  Sandbox box;
  Launch r = box.MakeLaunch(GetParam().launcher, {"--install_path=/opt/u"});
  SetEnv(r.env, "PATH", PathWithTar("totals"));
  r.timeout = std::chrono::seconds(120);
  Outcome o = RunLauncher(r);
  ASSERT_EQ(o.ExitCode(), 0) << o.Describe();
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out, NoticeBlock(kUtf8) + "script output\n");
  const std::string totals = ReadFile(box.tarRec + "/totals");
  EXPECT_NE(totals.find(Join({"Total bytes read: ", std::to_string(length), " "})),
            std::string::npos)
      << totals;
  EXPECT_EQ(box.Leftovers(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Streams, LargeArchive, testing::ValuesIn(kLarge),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace bb
