/*
 * Checks how LANG and an earlier choice in call_func decide which setter replace() runs, and how
 * StrCaseStr searches. The fixture first records the table each setter leaves, then clears
 * everything; a test sets LANG, calls replace() and compares the slots with a recorded table.
 * LANG, call_func and the slots belong to the whole process, so they are reset around each fixture
 * test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "messages/catalogue.h"
#include "messages/selection.h"
#include "tests/messages/slots.h"

namespace {

// Each test starts as a run does: no setter chosen, every slot null. LANG is put back afterwards.
class Selection : public testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string, because later setenv calls may invalidate the pointer that getenv
    // returned.
    if (const char* lang = getenv("LANG")) saved_lang_ = lang;
    latin1_ = TableOf(set_lang_FRA);
    utf8_ = TableOf(set_lang_FRA_utf);
    // Must come last: TableOf leaves the slots filled.
    Reset();
  }

  void TearDown() override {
    SetLang(saved_lang_);
    Reset();
  }

  static void Reset() {
    call_func = nullptr;
    ClearSlots();
  }

  // Returns void because ASSERT_EQ needs it; a failed assertion leaves only this helper, and the
  // calling test goes on.
  static void SetLang(const std::optional<std::string>& value) {
    if (value)
      ASSERT_EQ(setenv("LANG", value->c_str(), 1), 0);
    else
      ASSERT_EQ(unsetenv("LANG"), 0);
  }

  // The tables hold pointers, so comparing them compares addresses: a slot must hold the very text
  // that the setter stores, not an equal copy.
  const std::vector<const char*>& TableFilledBy(TableSetter setter) const {
    return setter == set_lang_FRA_utf ? utf8_ : latin1_;
  }

  std::optional<std::string> saved_lang_;
  std::vector<const char*> latin1_;
  std::vector<const char*> utf8_;
};

struct LangCase {
  const char* name;
  std::optional<std::string> lang;  // nullopt: LANG unset
  TableSetter stored_before;        // what an earlier call left in call_func
  TableSetter chosen;
};

// A value containing "utf" in any letter case chooses UTF-8; any other set value, the empty one
// included, chooses ISO-8859-1. Only an unset LANG keeps the earlier choice, or takes ISO-8859-1
// when there is none.
const LangCase kLangCases[] = {
    {"unset, nothing chosen yet", std::nullopt, nullptr, set_lang_FRA},
    {"unset, UTF-8 chosen earlier", std::nullopt, set_lang_FRA_utf, set_lang_FRA_utf},
    {"unset, ISO-8859-1 chosen earlier", std::nullopt, set_lang_FRA, set_lang_FRA},
    {"empty", "", nullptr, set_lang_FRA},
    {"empty counts as set, UTF-8 chosen earlier", "", set_lang_FRA_utf, set_lang_FRA},
    {"fr_FR.UTF-8", "fr_FR.UTF-8", nullptr, set_lang_FRA_utf},
    {"fr_FR.utf8", "fr_FR.utf8", nullptr, set_lang_FRA_utf},
    {"C.Utf-8", "C.Utf-8", nullptr, set_lang_FRA_utf},
    {"pattern inside the value", "xUTFx", nullptr, set_lang_FRA_utf},
    {"pattern ends with the value", "UTF", nullptr, set_lang_FRA_utf},
    {"match after a failed partial one", "uutf", nullptr, set_lang_FRA_utf},
    {"value ends inside a partial match", "xxUt", nullptr, set_lang_FRA},
    {"fr_FR.ISO-8859-1", "fr_FR.ISO-8859-1", nullptr, set_lang_FRA},
    {"fr_FR.ISO8859-1", "fr_FR.ISO8859-1", nullptr, set_lang_FRA},
    {"POSIX", "POSIX", nullptr, set_lang_FRA},
    {"a set value overrides an earlier UTF-8 choice", "POSIX", set_lang_FRA_utf, set_lang_FRA},
    {"a set value overrides an earlier ISO-8859-1 choice", "C.UTF-8", set_lang_FRA,
     set_lang_FRA_utf},
    {"bytes above 0x7F, then utf8", "\xC3\xA9\xFE\x80utf8", nullptr, set_lang_FRA_utf},
    {"bytes above 0x7F only", "\xC3\xA9\xFE\x80\xD5\xD4\xC6\xF5\xF4\xE6", nullptr, set_lang_FRA},
};

}  // namespace

TEST_F(Selection, LangChoosesTheTableThatFillsEverySlot) {
  for (const LangCase& lang_case : kLangCases) {
    SCOPED_TRACE(lang_case.name);
    Reset();
    SetLang(lang_case.lang);
    // Set after Reset(), which would otherwise wipe it.
    call_func = lang_case.stored_before;

    replace();

    EXPECT_EQ(call_func, lang_case.chosen);
    EXPECT_EQ(ReadSlots(), TableFilledBy(lang_case.chosen));
  }
}

TEST_F(Selection, SecondCallWithLangUnsetKeepsTheFirstChoice) {
  SetLang("fr_FR.UTF-8");
  replace();
  ASSERT_EQ(call_func, set_lang_FRA_utf);

  SetLang(std::nullopt);
  // Clears the slots but not call_func, so the second replace() has to fill them again from the
  // remembered setter.
  ClearSlots();
  replace();

  EXPECT_EQ(call_func, set_lang_FRA_utf);
  EXPECT_EQ(ReadSlots(), utf8_);
}

TEST(StrCaseStr, FindsThePatternWithoutRegardToLetterCase) {
  struct Case {
    const char* text;
    const char* pattern;
    int found;
  };
  // Null arguments and an empty pattern give 0, whereas strstr finds an empty pattern everywhere.
  // In "aab" the search for "ab" fails at the second a and must start again from that same a;
  // skipping past it would miss the match.
  const Case kCases[] = {
      {nullptr, "utf", 0},
      {"utf", nullptr, 0},
      {nullptr, nullptr, 0},
      {"", "", 0},
      {"abc", "", 0},
      {"", "utf", 0},
      {"utf", "utf", 1},
      {"aab", "ab", 1},
      {"abab_abc", "abc", 1},
      {"u", "utf", 0},
      {"ut", "utf", 0},
      {"xxUt", "utf", 0},
      {"ab", "abc", 0},
      {"fr_FR.utf8", "UTF", 1},
      {"FR_FR.UTF8", "utf", 1},
      {"xUtFx", "uTf", 1},
      {"C.UTF-8", "utf", 1},
      {"POSIX", "utf", 0},
      {"\xFA\x74\x66", "\xFA\x74\x66", 1},  // a byte above 0x7F matches itself
      {"\xDA\x74\x66", "\xFA\x74\x66", 0},  // and is not folded as a Latin-1 letter would be
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.text ? c.text : "(null)") + " / " +
                 (c.pattern ? c.pattern : "(null)"));
    EXPECT_EQ(StrCaseStr(c.text, c.pattern), c.found);
  }
}
