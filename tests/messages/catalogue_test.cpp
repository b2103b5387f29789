#include <gtest/gtest.h>
#include <gtest/internal/gtest-port.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "messages/catalogue.h"
#include "messages/catalogue_index.h"
#include "tests/messages/launcher_texts.h"
#include "tests/messages/slots.h"
#include "tests/support/emulator.h"
#include "tests/support/files.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

namespace {

// Keys whose slot is not null.
std::vector<std::string_view> KeysSet() {
  std::vector<std::string_view> keys;
  for (const CatalogueEntry& entry : kCatalogue)
    if (*entry.slot != nullptr) keys.push_back(entry.key);
  return keys;
}

// The ISO-8859-1 form of utf8 as glibc's iconv program makes it, the build
// machine's own: a target's C library may come without its converters (as
// Debian's cross libraries do, run under an emulator). nullopt when iconv
// refuses the text.
std::optional<std::string> IconvToLatin1(std::string_view utf8) {
  const std::string in = support::SharedScratchDir() + "/iconv.in";
  const std::string out = support::SharedScratchDir() + "/iconv.out";
  support::WriteFile(in, utf8);
  if (support::RunBounded("iconv -f UTF-8 -t ISO-8859-1 " + support::ShellQuoted(in) + " > " +
                          support::ShellQuoted(out)) != 0)
    return std::nullopt;
  return support::ReadFile(out);
}

}  // namespace

TEST(CatalogueAtStart, EverySlotIsNullBeforeAnySetterRuns) {
  // "threadsafe" runs the statement in a fresh run of this program, static constructors done and
  // no test run, so no setter has been called there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Under an emulator that fresh run goes through it as well: the kernel
  // cannot start this program itself.
  std::vector<std::string> argv = support::EmulatorWords();
  if (!argv.empty()) {
    const std::vector<std::string> own = testing::internal::GetArgvs();
    argv.insert(argv.end(), own.begin(), own.end());
    testing::internal::SetInjectableArgvs(argv);
  }
  EXPECT_EXIT(
      {
        const std::vector<std::string_view> keys = KeysSet();
        for (const std::string_view key : keys)
          fprintf(stderr, "%.*s is set\n", static_cast<int>(key.size()), key.data());
        _exit(keys.empty() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(Catalogue, EachSetterFillsEverySlot) {
  for (void (*setter)() : {set_lang_FRA, set_lang_FRA_utf}) {
    ClearSlots();
    setter();
    for (const CatalogueEntry& entry : kCatalogue) EXPECT_NE(*entry.slot, nullptr) << entry.key;
  }
}

// The rules of every text (characters, placeholders, pairs, no-break spaces, backslash runs, the
// counts of each character) are proven on the UTF-8 texts while the catalogue compiles. These two
// tests carry that proof over to what the setters store: the UTF-8 slots hold exactly the checked
// texts, and every ISO-8859-1 slot holds what glibc's iconv makes of its UTF-8 text.
TEST(Catalogue, Utf8TableHoldsTheTextsCheckedAtCompileTime) {
  const std::vector<const char*> utf8 = TableOf(set_lang_FRA_utf);
  for (std::size_t i = 0; i < std::size(kCatalogue); ++i)
    EXPECT_EQ(utf8[i], kCatalogue[i].utf8) << kCatalogue[i].key;
}

TEST(Catalogue, Latin1TableIsTheUtf8TableTranscodedByIconv) {
  const std::vector<const char*> latin1 = TableOf(set_lang_FRA);
  const std::vector<const char*> utf8 = TableOf(set_lang_FRA_utf);
  for (std::size_t i = 0; i < std::size(kCatalogue); ++i) {
    SCOPED_TRACE(kCatalogue[i].key);
    const std::optional<std::string> converted = IconvToLatin1(utf8[i]);
    ASSERT_TRUE(converted.has_value());
    EXPECT_EQ(*converted, latin1[i]);
  }
}

TEST(Catalogue, LauncherTextsAreExactInBothEncodings) {
  std::set<const char**> slots;
  for (const LauncherText& text : kLauncherTexts) slots.insert(text.slot);
  ASSERT_EQ(slots.size(), 10u) << "the table lists each of the ten keys once";
  for (const LauncherText& text : kLauncherTexts) {
    set_lang_FRA();
    EXPECT_EQ(*text.slot, text.latin1);
    set_lang_FRA_utf();
    EXPECT_EQ(*text.slot, text.utf8);
  }
}

TEST(Catalogue, LastSetterCalledDecidesEverySlot) {
  const std::vector<const char*> latin1 = TableOf(set_lang_FRA);
  const std::vector<const char*> utf8 = TableOf(set_lang_FRA_utf);

  set_lang_FRA_utf();
  set_lang_FRA();
  EXPECT_EQ(ReadSlots(), latin1);

  set_lang_FRA();
  set_lang_FRA_utf();
  EXPECT_EQ(ReadSlots(), utf8);

  set_lang_FRA();
  set_lang_FRA();
  EXPECT_EQ(ReadSlots(), latin1);
}
