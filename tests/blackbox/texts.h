#pragma once
// The launcher's texts as the user must receive them, byte for byte, in the
// two encodings. Written out here independently of the message catalogue.
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>

namespace bb {

struct Texts {
  std::string_view notice, no_memory, no_temp_dir, closing, no_cwd, default_taken_after,
      invalid_option, supported_options, install_path, display_help;
};

// "\xe9" must not run into a following hex digit, hence the split literals.
inline constexpr Texts kIso{
    "Fichiers en cours d'extraction, veuillez patienter. (En fonction de la configuration de "
    "votre ordinateur, cela peut prendre un certain temps).",
    "Impossible d'allouer la m\xe9moire n\xe9"
    "cessaire.",
    "Impossible de cr\xe9"
    "er un r\xe9pertoire temporaire permettant d'extraire le contenu du programme "
    "d'installation...",
    "Fin de l'installation...",
    "ERREUR : impossible de d\xe9terminer le r\xe9pertoire actuel",
    " pris par d\xe9"
    "faut et poursuite de l'op\xe9ration",
    "Utilisation d'une option incorrecte.",
    "Options prises en charge\xa0:",
    "Pour installer Ulvek Lumena dans le r\xe9pertoire <DIR>.",
    "Pour afficher ce message d'aide",
};

inline constexpr Texts kUtf8{
    kIso.notice,
    "Impossible d'allouer la m\xc3\xa9moire n\xc3\xa9"
    "cessaire.",
    "Impossible de cr\xc3\xa9"
    "er un r\xc3\xa9pertoire temporaire permettant d'extraire le contenu du programme "
    "d'installation...",
    kIso.closing,
    "ERREUR : impossible de d\xc3\xa9terminer le r\xc3\xa9pertoire actuel",
    " pris par d\xc3\xa9"
    "faut et poursuite de l'op\xc3\xa9ration",
    kIso.invalid_option,
    "Options prises en charge\xc2\xa0:",
    "Pour installer Ulvek Lumena dans le r\xc3\xa9pertoire <DIR>.",
    kIso.display_help,
};

// The byte counts of the texts as published; "%s" counts two.
static_assert(kIso.notice.size() == 142);
static_assert(kIso.no_memory.size() == 43 && kUtf8.no_memory.size() == 45);
static_assert(kIso.no_temp_dir.size() == 108 && kUtf8.no_temp_dir.size() == 110);
static_assert(kIso.closing.size() == 24);
static_assert(kIso.no_cwd.size() == 54 && kUtf8.no_cwd.size() == 56);
static_assert(kIso.default_taken_after.size() + 2 == 46 &&
              kUtf8.default_taken_after.size() + 2 == 48);
static_assert(kIso.invalid_option.size() == 36);
static_assert(kIso.supported_options.size() == 26 && kUtf8.supported_options.size() == 27);
static_assert(kIso.install_path.size() == 53 && kUtf8.install_path.size() == 54);
static_assert(kIso.display_help.size() == 31);

// Joins the parts (one append each: GCC 12 warns falsely on literal + string).
inline std::string join(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (std::string_view part : parts) s.append(part);
  return s;
}

inline std::string notice_block(const Texts& t) { return join({"\n", t.notice, "\n\n"}); }

inline std::string failure_message(const Texts& t, std::string_view text) {
  return join({text, " ", t.closing, "\n\n"});
}

inline std::string usage(const Texts& t, bool rejected) {
  return join({rejected ? "\n" : "", rejected ? t.invalid_option : "", "\n", t.supported_options,
               "\n", "\t[--install_path=<DIR>]: ", t.install_path, "\n",
               "\t[-h | --help]: ", t.display_help, "\n\n"});
}

// The two tables as LANG picks them.
struct Encoding {
  const char* name;
  std::string_view lang;
  const Texts* texts;
};
inline void PrintTo(const Encoding& e, std::ostream* os) { *os << e.name; }
inline constexpr Encoding kEncodings[] = {{"utf8", "fr_FR.UTF-8", &kUtf8}, {"iso", "C", &kIso}};

// "<base> pris par défaut et poursuite de l'opération"
inline std::string default_taken(const Texts& t, const std::string& base) {
  return join({base, t.default_taken_after});
}

}  // namespace bb
