#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "messages/catalogue.h"
#include "messages/catalogue_index.h"
#include "tests/messages/slots.h"

namespace {

// Keys whose slot is not null.
std::vector<std::string_view> KeysSet() {
  std::vector<std::string_view> keys;
  for (const CatalogueEntry& entry : kCatalogue)
    if (*entry.slot != nullptr) keys.push_back(entry.key);
  return keys;
}

// The ISO-8859-1 form of utf8 as glibc's iconv makes it; nullopt when iconv refuses the text.
std::optional<std::string> IconvToLatin1(std::string_view utf8) {
  iconv_t converter = iconv_open("ISO-8859-1", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) return std::nullopt;
  std::string in(utf8);
  std::string out(in.size(), '\0');
  char* in_at = in.data();
  char* out_at = out.data();
  std::size_t in_left = in.size();
  std::size_t out_left = out.size();
  const std::size_t result = iconv(converter, &in_at, &in_left, &out_at, &out_left);
  (void)iconv_close(converter);
  if (result == static_cast<std::size_t>(-1) || in_left != 0) return std::nullopt;
  out.resize(out.size() - out_left);
  return out;
}

struct Encoding {
  const char* name;
  void (*setter)();
  std::string_view no_break_space;
};

const Encoding kEncodings[] = {
    {"ISO-8859-1", set_lang_FRA, "\xA0"},
    {"UTF-8", set_lang_FRA_utf, "\xC2\xA0"},
};

std::size_t Count(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

}  // namespace

TEST(CatalogueAtStart, EverySlotIsNullBeforeAnySetterRuns) {
  // "threadsafe" runs the statement in a fresh run of this program, static constructors done and
  // no test run, so no setter has been called there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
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
  for (const Encoding& encoding : kEncodings) {
    SCOPED_TRACE(encoding.name);
    ClearSlots();
    encoding.setter();
    for (const CatalogueEntry& entry : kCatalogue) EXPECT_NE(*entry.slot, nullptr) << entry.key;
  }
}

TEST(Catalogue, Latin1TableIsTheUtf8TableTranscodedByIconv) {
  const std::vector<const char*> latin1 = TableOf(set_lang_FRA);
  const std::vector<const char*> utf8 = TableOf(set_lang_FRA_utf);
  for (std::size_t i = 0; i < std::size(kCatalogue); ++i) {
    SCOPED_TRACE(kCatalogue[i].key);
    const std::optional<std::string> converted = IconvToLatin1(utf8[i]);
    ASSERT_TRUE(converted.has_value());
    EXPECT_EQ(*converted, latin1[i]);
    for (const char c : std::string_view(latin1[i])) {
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_TRUE((byte >= 0x20 && byte <= 0x7E) || byte == 0xE9 || byte == 0xE8 || byte == 0xE0 ||
                  byte == 0xEA || byte == 0xF4 || byte == 0xF9 || byte == 0xA0)
          << "byte " << static_cast<unsigned>(byte);
    }
  }
}

TEST(Catalogue, LauncherTextsAreExactInBothEncodings) {
  struct Fixed {
    const char** slot;
    std::string_view latin1;
    std::size_t latin1_size;
    std::string_view utf8;
    std::size_t utf8_size;
  };
  const Fixed kFixed[] = {
      {&ST_LZMA_INFO01,
       "Fichiers en cours d'extraction, veuillez patienter. (En fonction de la configuration de "
       "votre ordinateur, cela peut prendre un certain temps).",
       142,
       "Fichiers en cours d'extraction, veuillez patienter. (En fonction de la configuration de "
       "votre ordinateur, cela peut prendre un certain temps).",
       142},
      {&ST_LZMA_ERR01,
       "Impossible d'allouer la m\xE9"
       "moire n\xE9"
       "cessaire.",
       43,
       "Impossible d'allouer la m\xC3\xA9"
       "moire n\xC3\xA9"
       "cessaire.",
       45},
      {&ST_LZMA_ERR02,
       "Impossible de cr\xE9"
       "er un r\xE9"
       "pertoire temporaire permettant d'extraire le contenu "
       "du programme d'installation...",
       108,
       "Impossible de cr\xC3\xA9"
       "er un r\xC3\xA9"
       "pertoire temporaire permettant d'extraire le "
       "contenu du programme d'installation...",
       110},
      {&ST_ER_EXIT, "Fin de l'installation...", 24, "Fin de l'installation...", 24},
      {&ST_ER_UL01,
       "ERREUR : impossible de d\xE9"
       "terminer le r\xE9"
       "pertoire actuel",
       54,
       "ERREUR : impossible de d\xC3\xA9"
       "terminer le r\xC3\xA9"
       "pertoire actuel",
       56},
      {&ST_LZMA_WARN01,
       "%s pris par d\xE9"
       "faut et poursuite de l'op\xE9"
       "ration",
       46,
       "%s pris par d\xC3\xA9"
       "faut et poursuite de l'op\xC3\xA9"
       "ration",
       48},
      {&ST_ERR_INVALID_OPTION, "Utilisation d'une option incorrecte.", 36,
       "Utilisation d'une option incorrecte.", 36},
      {&ST_INFO_SUPPORTED_OPTION, "Options prises en charge\xA0:", 26,
       "Options prises en charge\xC2\xA0:", 27},
      {&ST_INFO_INSTALL_PATH,
       "Pour installer Ulvek Lumena dans le r\xE9"
       "pertoire <DIR>.",
       53,
       "Pour installer Ulvek Lumena dans le r\xC3\xA9"
       "pertoire <DIR>.",
       54},
      {&ST_INFO_DISPLAY_HELP, "Pour afficher ce message d'aide", 31,
       "Pour afficher ce message d'aide", 31},
  };
  for (const Fixed& fixed : kFixed) {
    ASSERT_EQ(fixed.latin1.size(), fixed.latin1_size) << fixed.latin1;
    ASSERT_EQ(fixed.utf8.size(), fixed.utf8_size) << fixed.utf8;
    set_lang_FRA();
    EXPECT_EQ(*fixed.slot, fixed.latin1);
    set_lang_FRA_utf();
    EXPECT_EQ(*fixed.slot, fixed.utf8);
  }
}

TEST(Catalogue, FivePairsOfKeysShareTheirText) {
  const std::pair<const char**, const char**> kPairs[] = {
      {&ST_INFO_HLK04, &ST_INFO_XLK04},       {&ST_IBP_INFO_26, &ST_IBP_MISC_06},
      {&ST_WARN_LD_LIB01, &ST_WARN_LD_LIB05}, {&ST_INSTALL_OPT08, &ST_INSTALL_OPT10},
      {&ST_IBP_ERR_11, &ST_SEP_INFO_02},
  };
  for (const Encoding& encoding : kEncodings) {
    SCOPED_TRACE(encoding.name);
    encoding.setter();
    for (const auto& [first, second] : kPairs) EXPECT_STREQ(*first, *second);
  }
}

TEST(Catalogue, NoBreakSpaceStandsInFiveTextsOnlyAtTheirPlaces) {
  const std::set<std::string_view> kHolders = {"ST_INFO_SUPPORTED_OPTION", "ST_ICE_INFO_09",
                                               "ST_PREV_INSTALL_HEAD01", "ST_INFO_ALK01",
                                               "ST_INFO_ALK03"};
  for (const Encoding& encoding : kEncodings) {
    SCOPED_TRACE(encoding.name);
    encoding.setter();
    std::set<std::string_view> holders;
    for (const CatalogueEntry& entry : kCatalogue) {
      const std::size_t count = Count(*entry.slot, encoding.no_break_space);
      EXPECT_LE(count, 1u) << entry.key;
      if (count != 0) holders.insert(entry.key);
    }
    EXPECT_EQ(holders, kHolders);

    const std::string before_colon = std::string(encoding.no_break_space) + ":";
    EXPECT_TRUE(std::string_view(ST_INFO_SUPPORTED_OPTION).ends_with("charge" + before_colon));
    EXPECT_TRUE(std::string_view(ST_ICE_INFO_09).ends_with(before_colon));
    EXPECT_TRUE(std::string_view(ST_PREV_INSTALL_HEAD01).ends_with("%s" + before_colon));
    const std::string version = "version" + std::string(encoding.no_break_space);
    EXPECT_NE(std::string_view(ST_INFO_ALK01).find(version), std::string_view::npos);
    EXPECT_NE(std::string_view(ST_INFO_ALK03).find(version), std::string_view::npos);
  }
}

TEST(Catalogue, AgreementPromptsQuoteTheAnswerWordsWithBackslashRuns) {
  const std::string_view kRun = "\x5C\x5C\x5C\x22";
  for (const Encoding& encoding : kEncodings) {
    SCOPED_TRACE(encoding.name);
    encoding.setter();
    for (const CatalogueEntry& entry : kCatalogue) {
      const std::string_view text = *entry.slot;
      if (entry.slot == &ST_STATEMENT_ACCEPT_DECLINE ||
          entry.slot == &ST_RESTATEMENT_ACCEPT_DECLINE) {
        EXPECT_EQ(Count(text, kRun), 4u) << entry.key;
        EXPECT_EQ(Count(text, "\\"), 12u) << entry.key;
        EXPECT_EQ(Count(text, "\""), 4u) << entry.key;
        for (const char* word : {ST_ACCEPT, ST_DECLINE}) {
          const std::string quoted = std::string(kRun) + word + std::string(kRun);
          EXPECT_NE(text.find(quoted), std::string_view::npos) << entry.key << " " << word;
        }
      } else {
        EXPECT_EQ(text.find_first_of("\\\""), std::string_view::npos) << entry.key;
      }
    }
  }
}

TEST(Catalogue, EnglishTextsAreTheSameAsciiBytesInBothTables) {
  set_lang_FRA();
  const std::string latin1_for = ST_FOR;
  const std::string latin1_sudo = ST_ER_SUDO;
  set_lang_FRA_utf();
  EXPECT_EQ(latin1_for, ST_FOR);
  EXPECT_EQ(latin1_sudo, ST_ER_SUDO);
  EXPECT_EQ(std::string_view(ST_FOR), "for");
  EXPECT_NE(std::string_view(ST_ER_SUDO).find("sudo"), std::string_view::npos);
  for (const std::string_view text : {std::string_view(ST_FOR), std::string_view(ST_ER_SUDO)})
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x80;
    })) << text;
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
