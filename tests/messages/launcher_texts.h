#pragma once

// The ten texts the launcher prints, as the user must receive them: byte for byte in each table,
// with their sizes in bytes (the terminating NUL left out). Written out here apart from the
// catalogue, so that a changed byte in one of them fails a test.

#include <cstddef>
#include <string_view>

#include "messages/catalogue.h"

struct LauncherText {
  const char** slot;
  std::string_view latin1;
  std::size_t latin1_size;
  std::string_view utf8;
  std::size_t utf8_size;
};

// "\xE9" would swallow a following hex digit, hence the split literals.
inline constexpr LauncherText kLauncherTexts[] = {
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
     "pertoire temporaire permettant d'extraire le contenu du programme d'installation...",
     108,
     "Impossible de cr\xC3\xA9"
     "er un r\xC3\xA9"
     "pertoire temporaire permettant d'extraire le contenu du programme d'installation...",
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

constexpr bool LauncherTextsHaveTheirSizesInBytes() {
  for (const LauncherText& text : kLauncherTexts)
    if (text.latin1.size() != text.latin1_size || text.utf8.size() != text.utf8_size) return false;
  return true;
}
static_assert(LauncherTextsHaveTheirSizesInBytes());
