#pragma once

// Compile-time rules and transcoding for catalogue texts. A catalogue text is written in UTF-8 and
// holds only printable ASCII and seven Latin-1 characters (é è à ê ô ù and the no-break space),
// so each of its characters has exactly one ISO-8859-1 byte: the byte equal to its code point.

#include <array>
#include <cstddef>
#include <string_view>

// True for the code points of the seven non-ASCII characters a catalogue text may hold.
constexpr bool IsCatalogueLatin1(unsigned code_point) {
  return code_point == 0xE9 || code_point == 0xE8 || code_point == 0xE0 || code_point == 0xEA ||
         code_point == 0xF4 || code_point == 0xF9 || code_point == 0xA0;
}

constexpr bool IsPrintableAscii(unsigned char byte) { return byte >= 0x20 && byte <= 0x7E; }

// Code point of the two-byte UTF-8 sequence lead, follow; 0 when the pair is not such a sequence
// for a code point of U+0080 to U+00FF.
constexpr unsigned Latin1CodePoint(unsigned char lead, unsigned char follow) {
  if ((lead != 0xC2 && lead != 0xC3) || (follow & 0xC0) != 0x80) return 0;
  return ((lead & 0x1Fu) << 6) | (follow & 0x3Fu);
}

// True when utf8 is a non-empty catalogue text: valid UTF-8 made only of printable ASCII and the
// seven characters above (so no control character, no line end, no tab, no byte order mark).
constexpr bool IsCatalogueText(std::string_view utf8) {
  if (utf8.empty()) return false;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (IsPrintableAscii(byte)) continue;
    if (i + 1 == utf8.size()) return false;
    if (!IsCatalogueLatin1(Latin1CodePoint(byte, static_cast<unsigned char>(utf8[i + 1]))))
      return false;
    ++i;
  }
  return true;
}

// Bytes of the ISO-8859-1 form of a catalogue text, terminating NUL included: one per character.
// Meaningful only for a text that IsCatalogueText accepts.
constexpr std::size_t Latin1Size(std::string_view utf8) {
  std::size_t size = 1;
  for (const char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++size;
  return size;
}

// Never defined: calling it during constant evaluation stops the build, naming the bad text.
void TextIsNotACatalogueText();

// The NUL-terminated ISO-8859-1 form of a catalogue text; N must be Latin1Size(utf8). Any other
// text does not compile.
template <std::size_t N>
consteval std::array<char, N> ToLatin1(std::string_view utf8) {
  if (!IsCatalogueText(utf8) || Latin1Size(utf8) != N) TextIsNotACatalogueText();
  std::array<char, N> latin1{};
  std::size_t out = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (IsPrintableAscii(byte)) {
      latin1[out++] = utf8[i];
    } else {
      latin1[out++] =
          static_cast<char>(Latin1CodePoint(byte, static_cast<unsigned char>(utf8[i + 1])));
      ++i;
    }
  }
  latin1[out] = '\0';
  return latin1;
}
