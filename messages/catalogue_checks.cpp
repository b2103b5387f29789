// Rules every catalogue text obeys, checked while the catalogue is compiled: a text that breaks
// one does not build. This file holds no code.

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string_view>

#include "messages/catalogue_index.h"
#include "messages/catalogue_tables.h"
#include "messages/latin1.h"

namespace {

constexpr std::string_view kNoBreakSpace = "\u00A0";
// Each answer word of the agreement prompts stands between two of these: \\\" as bytes.
constexpr std::string_view kQuoteRun = "\\\\\\\"";

// std::string_view::find is not a constant expression in a sanitizer build (its null-pointer test
// is instrumented), so the checks search with this instead.
constexpr bool StandsAt(std::string_view text, std::size_t at, std::string_view part) {
  if (at > text.size() || text.size() - at < part.size()) return false;
  for (std::size_t i = 0; i < part.size(); ++i)
    if (text[at + i] != part[i]) return false;
  return true;
}

constexpr std::size_t Count(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++at)
    if (StandsAt(text, at, part)) ++count;
  return count;
}

constexpr bool IsKeyName(std::string_view key) {
  if (!key.starts_with("ST_") || key.size() == 3) return false;
  for (const char c : key)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// The number of pairs of items whose field is equal.
template <typename Item, std::size_t N>
constexpr std::size_t EqualPairs(const Item (&items)[N], std::string_view Item::*field) {
  std::size_t pairs = 0;
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = i + 1; j < N; ++j)
      if (items[i].*field == items[j].*field) ++pairs;
  return pairs;
}

constexpr bool KeysAreWellFormed() {
  for (const CatalogueEntry& entry : kCatalogue)
    if (!IsKeyName(entry.key)) return false;
  return true;
}

constexpr bool AllTextsAreCatalogueTexts() {
  for (const CatalogueEntry& entry : kCatalogue)
    if (!IsCatalogueText(entry.utf8)) return false;
  return true;
}

// The printf conversions of each text that holds any, as the letters after each "%" in order.
struct Conversions {
  std::string_view key;
  std::string_view letters;
};

constexpr Conversions kConversions[] = {
    {"ST_LZMA_WARN01", "s"},
    {"ST_DIR_INFO01", "s"},
    {"ST_ER_DIR", "s"},
    {"ST_ER_WRITE", "s"},
    {"ST_ER_SAME_FILE_NAME_AS_DIR", "s"},
    {"ST_FREE_SPACE_INFO01", "s"},
    {"ST_PREV_INSTALL_HEAD01", "s"},
    {"ST_ER_UL03", "s"},
    {"ST_INFO_UL01", "s"},
    {"ST_IBP_INFO_06", "s"},
    {"ST_IBP_INFO_12", "s"},
    {"ST_IBP_INFO_16", "s"},
    {"ST_IBP_INFO_21", "s"},
    {"ST_IBP_INFO_23", "s"},
    {"ST_IBP_INFO_24", "s"},
    {"ST_IBP_ERR_01", "s"},
    {"ST_IBP_ERR_02", "s"},
    {"ST_IBP_ERR_03", "s"},
    {"ST_IBP_ERR_04", "s"},
    {"ST_IBP_ERR_06", "s"},
    {"ST_IBP_ERR_08", "s"},
    {"ST_IBP_ERR_10", "s"},
    {"ST_SEP_INFO_01", "s"},
    {"ST_SEP_INFO_08", "s"},
    {"ST_SEP_INFO_09", "s"},
    {"ST_SEP_INFO_10", "s"},
    {"ST_IF_ALK07", "s"},
    {"ST_ER_ALK02", "s"},

    {"ST_REQ0101", "ss"},
    {"ST_ER_INVALID_RESP1", "ss"},
    {"ST_RES_INST_DIR", "ss"},
    {"ST_ER_UL05", "ss"},
    {"ST_WARN_NO_CONFIG", "ss"},
    {"ST_IBP_INFO_08", "ss"},
    {"ST_IBP_INFO_19", "ss"},
    {"ST_IBP_INFO_20", "ss"},
    {"ST_IBP_ERR_05", "ss"},

    {"ST_INSTALL_OPT01", "ds"},
    {"ST_INSTALL_OPT02", "ds"},
    {"ST_INSTALL_OPT03", "ds"},
    {"ST_INSTALL_OPT04", "ds"},
    {"ST_INSTALL_OPT05", "ds"},
    {"ST_INSTALL_OPT06", "ds"},
    {"ST_INSTALL_OPT07", "ds"},
    {"ST_INSTALL_OPT08", "ds"},
    {"ST_INSTALL_OPT10", "ds"},

    {"ST_INSTALL_OPT09", "d"},
};

constexpr bool IsKey(std::string_view key) {
  for (const CatalogueEntry& entry : kCatalogue)
    if (entry.key == key) return true;
  return false;
}

constexpr bool ConversionKeysExist() {
  for (const Conversions& conversions : kConversions)
    if (!IsKey(conversions.key)) return false;
  return true;
}

constexpr std::string_view ExpectedConversions(std::string_view key) {
  for (const Conversions& conversions : kConversions)
    if (conversions.key == key) return conversions.letters;
  return "";
}

// True when the "%" of text are exactly the conversions letters, in that order.
constexpr bool HasConversions(std::string_view text, std::string_view letters) {
  std::size_t next = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 1 == text.size() || next == letters.size() || text[i + 1] != letters[next])
      return false;
    ++next;
    ++i;
  }
  return next == letters.size();
}

constexpr bool AllConversionsAsExpected() {
  for (const CatalogueEntry& entry : kCatalogue)
    if (!HasConversions(entry.utf8, ExpectedConversions(entry.key))) return false;
  return true;
}

// True when part stands in the text of every key listed, and of no other key.
constexpr bool OnlyHeldBy(std::string_view part, std::initializer_list<std::string_view> keys) {
  std::size_t listed_found = 0;
  for (const CatalogueEntry& entry : kCatalogue) {
    bool listed = false;
    for (const std::string_view key : keys) listed = listed || key == entry.key;
    if (listed != (Count(entry.utf8, part) > 0)) return false;
    if (listed) ++listed_found;
  }
  return listed_found == keys.size();
}

constexpr bool IsAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) > 0x7F) return false;
  return true;
}

constexpr bool IsLowerAsciiLetter(char c) { return c >= 'a' && c <= 'z'; }

// The no-break space directly before the colon that ends text, after a word.
constexpr bool EndsWithWordThenSpacedColon(std::string_view text) {
  constexpr std::size_t tail = 3;  // no-break space (two bytes) and colon
  return Count(text, kNoBreakSpace) == 1 && text.ends_with("\u00A0:") && text.size() > tail &&
         IsLowerAsciiLetter(text[text.size() - tail - 1]);
}

// The no-break space between the word for version and the number that follows it.
constexpr bool SpacesVersionNumber(std::string_view text) {
  constexpr std::string_view kVersion = "version\u00A0";
  if (Count(text, kNoBreakSpace) != 1) return false;
  for (std::size_t at = 0; at + kVersion.size() < text.size(); ++at)
    if (StandsAt(text, at, kVersion) && text[at + kVersion.size()] >= '0' &&
        text[at + kVersion.size()] <= '9')
      return true;
  return false;
}

// True when word stands in text between two quote runs.
constexpr bool QuotesWord(std::string_view text, std::string_view word) {
  for (std::size_t at = 0; at < text.size(); ++at)
    if (StandsAt(text, at, kQuoteRun) && StandsAt(text, at + kQuoteRun.size(), word) &&
        StandsAt(text, at + kQuoteRun.size() + word.size(), kQuoteRun))
      return true;
  return false;
}

// Every backslash and double quote of an agreement prompt belongs to one of its four quote runs,
// which frame the two answer words.
constexpr bool IsQuotedAgreementPrompt(std::string_view text) {
  return Count(text, kQuoteRun) == 4 && Count(text, "\\") == 12 && Count(text, "\"") == 4 &&
         QuotesWord(text, catalogue_utf8::ST_ACCEPT) &&
         QuotesWord(text, catalogue_utf8::ST_DECLINE);
}

constexpr bool Equal(std::string_view a, std::string_view b) { return a == b; }

// The number of texts that hold part at least once.
constexpr std::size_t TextsHolding(std::string_view part) {
  std::size_t texts = 0;
  for (const CatalogueEntry& entry : kCatalogue)
    if (Count(entry.utf8, part) > 0) ++texts;
  return texts;
}

constexpr std::size_t AsciiTexts() {
  std::size_t texts = 0;
  for (const CatalogueEntry& entry : kCatalogue)
    if (IsAscii(entry.utf8)) ++texts;
  return texts;
}

}  // namespace

static_assert(std::size(kCatalogue) == 199, "the catalogue has 199 keys");
static_assert(KeysAreWellFormed(), "keys are ST_ names of A-Z, 0-9 and _");
static_assert(EqualPairs(kCatalogue, &CatalogueEntry::key) == 0, "no key is listed twice");
static_assert(AllTextsAreCatalogueTexts(),
              "texts are non-empty and hold printable ASCII, é è à ê ô ù and U+00A0 only");

static_assert(std::size(kConversions) == 47 && ConversionKeysExist() &&
              EqualPairs(kConversions, &Conversions::key) == 0);
static_assert(AllConversionsAsExpected(), "each text holds exactly its own %s and %d");

static_assert(Equal(catalogue_utf8::ST_INFO_HLK04, catalogue_utf8::ST_INFO_XLK04));
static_assert(Equal(catalogue_utf8::ST_IBP_INFO_26, catalogue_utf8::ST_IBP_MISC_06));
static_assert(Equal(catalogue_utf8::ST_WARN_LD_LIB01, catalogue_utf8::ST_WARN_LD_LIB05));
static_assert(Equal(catalogue_utf8::ST_INSTALL_OPT08, catalogue_utf8::ST_INSTALL_OPT10));
static_assert(Equal(catalogue_utf8::ST_IBP_ERR_11, catalogue_utf8::ST_SEP_INFO_02));
static_assert(EqualPairs(kCatalogue, &CatalogueEntry::utf8) == 5,
              "no two keys share a text but the five pairs above");

static_assert(OnlyHeldBy(kNoBreakSpace,
                         {"ST_INFO_SUPPORTED_OPTION", "ST_ICE_INFO_09", "ST_PREV_INSTALL_HEAD01",
                          "ST_INFO_ALK01", "ST_INFO_ALK03"}));
static_assert(EndsWithWordThenSpacedColon(catalogue_utf8::ST_INFO_SUPPORTED_OPTION));
static_assert(EndsWithWordThenSpacedColon(catalogue_utf8::ST_ICE_INFO_09));
static_assert(Count(catalogue_utf8::ST_PREV_INSTALL_HEAD01, kNoBreakSpace) == 1 &&
              std::string_view(catalogue_utf8::ST_PREV_INSTALL_HEAD01).ends_with("%s\u00A0:"));
static_assert(SpacesVersionNumber(catalogue_utf8::ST_INFO_ALK01));
static_assert(SpacesVersionNumber(catalogue_utf8::ST_INFO_ALK03));

static_assert(OnlyHeldBy("\\", {"ST_STATEMENT_ACCEPT_DECLINE", "ST_RESTATEMENT_ACCEPT_DECLINE"}));
static_assert(OnlyHeldBy("\"", {"ST_STATEMENT_ACCEPT_DECLINE", "ST_RESTATEMENT_ACCEPT_DECLINE"}));
static_assert(IsQuotedAgreementPrompt(catalogue_utf8::ST_STATEMENT_ACCEPT_DECLINE));
static_assert(IsQuotedAgreementPrompt(catalogue_utf8::ST_RESTATEMENT_ACCEPT_DECLINE));

static_assert(OnlyHeldBy("\u00F4", {"ST_SETTING_UP_ICONS", "ST_MIME_INFO_01"}), "ô");
static_assert(OnlyHeldBy("\u00F9", {"ST_QUES_MOZILLA_INSTALL_DIR"}), "ù");
static_assert(TextsHolding("\u00E9") == 88, "é stands in 88 texts");
static_assert(TextsHolding("\u00E8") == 16, "è stands in 16 texts");
static_assert(TextsHolding("\u00E0") == 13, "à stands in 13 texts");
static_assert(TextsHolding("\u00EA") == 6, "ê stands in 6 texts");
static_assert(AsciiTexts() == 101, "101 texts are the same bytes in both tables, the other 98 not");

static_assert(IsAscii(catalogue_utf8::ST_ER_SUDO) && IsAscii(catalogue_utf8::ST_FOR),
              "the two English texts need no accent");
static_assert(Equal(catalogue_utf8::ST_FOR, "for"));
static_assert(Count(catalogue_utf8::ST_ER_SUDO, "sudo") > 0, "names the command to drop");
