#pragma once
// The launcher's texts in the two encodings, taken from the message catalogue the launcher is
// built with. tests/messages checks those texts byte for byte, and their sizes in bytes, against
// copies written out apart from the catalogue; here they stand for what the user must receive.
#include <cstddef>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>

#include "messages/catalogue.h"

namespace bb {

struct Texts {
  std::string_view notice, noMemory, noTempDir, closing, noCwd, defaultTakenFormat, invalidOption,
      supportedOptions, installPath, displayHelp, installError;
};

// The texts as setter leaves them in the slots. The slots point at constant texts that live for the
// whole program, so the views stay valid whichever setter runs later.
inline Texts TextsOf(void (*setter)()) {
  setter();
  return {
      ST_LZMA_INFO01,       ST_LZMA_ERR01,        ST_LZMA_ERR02,         ST_ER_EXIT,
      ST_ER_UL01,           ST_LZMA_WARN01,       ST_ERR_INVALID_OPTION, ST_INFO_SUPPORTED_OPTION,
      ST_INFO_INSTALL_PATH, ST_INFO_DISPLAY_HELP, ST_ER_INSTALLING01};
}

inline const Texts kIso = TextsOf(set_lang_FRA);
inline const Texts kUtf8 = TextsOf(set_lang_FRA_utf);

// Joins the parts (one append each: GCC 12 warns falsely on literal + string).
inline std::string Join(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (std::string_view part : parts) s.append(part);
  return s;
}

inline std::string NoticeBlock(const Texts& t) { return Join({"\n", t.notice, "\n\n"}); }

inline std::string FailureMessage(const Texts& t, std::string_view text) {
  return Join({text, " ", t.closing, "\n\n"});
}

inline std::string Usage(const Texts& t, bool rejected) {
  return Join({rejected ? "\n" : "", rejected ? t.invalidOption : "", "\n", t.supportedOptions,
               "\n", "\t[--install_path=<DIR>]: ", t.installPath, "\n",
               "\t[-h | --help]: ", t.displayHelp, "\n\n"});
}

// The two tables as LANG picks them.
struct Encoding {
  const char* name;
  std::string_view lang;
  const Texts* texts;
};
inline void PrintTo(const Encoding& e, std::ostream* os) { *os << e.name; }
inline constexpr Encoding kUtf8Encoding = {"utf8", "fr_FR.UTF-8", &kUtf8};
inline constexpr Encoding kIsoEncoding = {"iso", "C", &kIso};
inline constexpr Encoding kEncodings[] = {kUtf8Encoding, kIsoEncoding};
// The name "<case>_<encoding>" of a test that combines a table of cases with kEncodings.
inline constexpr auto kCaseAndEncodingName = [](const auto& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
};

// "<base> pris par défaut et poursuite de l'opération": the format with base in place of its "%s".
inline std::string DefaultTaken(const Texts& t, const std::string& base) {
  const std::size_t at = t.defaultTakenFormat.find("%s");
  return Join({t.defaultTakenFormat.substr(0, at), base, t.defaultTakenFormat.substr(at + 2)});
}

}  // namespace bb
