#pragma once

// The two tables of the catalogue, for the setters and the compile-time checks only: per key, its
// UTF-8 text as messages/catalogue_texts.inc writes it and its ISO-8859-1 text computed from that
// one. A key listed as sharing another's text shares its storage in both tables.

#include "messages/latin1.h"

namespace catalogue_utf8 {
#define MESSAGE(key, text) inline constexpr char key[] = text;
#define MESSAGE_SAME_AS(key, other) inline constexpr const auto& key = other;
#include "messages/catalogue_texts.inc"
#undef MESSAGE
#undef MESSAGE_SAME_AS
}  // namespace catalogue_utf8

namespace catalogue_latin1 {
#define MESSAGE(key, text) \
  inline constexpr auto key = ToLatin1<Latin1Size(catalogue_utf8::key)>(catalogue_utf8::key);
#define MESSAGE_SAME_AS(key, other) inline constexpr const auto& key = other;
#include "messages/catalogue_texts.inc"
#undef MESSAGE
#undef MESSAGE_SAME_AS
}  // namespace catalogue_latin1
