#pragma once

// Every key of the catalogue with its UTF-8 text and the address of its slot, in the order of
// messages/catalogue_texts.inc: for checks and tests that must visit all slots. The launcher reads
// slots by name and does not use this list.

#include <string_view>

#include "messages/catalogue.h"
#include "messages/catalogue_tables.h"

struct CatalogueEntry {
  std::string_view key;
  std::string_view utf8;
  const char** slot;
};

inline constexpr CatalogueEntry kCatalogue[] = {
#define MESSAGE(key, text) {#key, catalogue_utf8::key, &key},
#define MESSAGE_SAME_AS(key, other) MESSAGE(key, other)
#include "messages/catalogue_texts.inc"
#undef MESSAGE
#undef MESSAGE_SAME_AS
};
