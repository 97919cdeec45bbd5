#include "host/pc_characters.h"

#include <array>

namespace swapdoc::host {

namespace {

// The pictures of codes 0 to 31.
constexpr std::array<char32_t, 32> LOW_GLYPHS{
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

// The PC's picture of 127, a house; the codes above it are its characters.
constexpr char32_t HOUSE = U'\u2302';

char32_t characterOf(int code) {
  if (code < 32) return LOW_GLYPHS[static_cast<std::size_t>(code)];
  if (code == 127) return HOUSE;
  return pcCharacter(static_cast<std::uint8_t>(code));
}

struct GlyphTable {
  std::array<std::string, 256> utf8;
  GlyphTable() {
    for (int code = 0; code < 256; ++code) {
      appendUtf8(utf8[static_cast<std::size_t>(code)],
                 glyphCharacter(static_cast<std::uint8_t>(code)));
    }
  }
};

const GlyphTable& glyphs() {
  static const GlyphTable table;
  return table;
}

}  // namespace

std::string_view glyphUtf8(std::uint8_t code) {
  return glyphs().utf8[code];
}

char32_t glyphCharacter(std::uint8_t code) {
  // Code 255 is a blank on the PC screen; shown as a plain space here.
  return code == 255 ? U' ' : characterOf(code);
}

char32_t characterOfCode(std::uint8_t code) {
  return pcCharacter(code);
}

std::optional<std::uint8_t> codeOfCharacter(char32_t character) {
  if (character >= 32 && character < 127) return static_cast<std::uint8_t>(character);
  for (int code = 1; code < 256; ++code) {
    if (code >= 32 && code < 127) continue;
    if (characterOf(code) == character) return static_cast<std::uint8_t>(code);
  }
  return std::nullopt;
}

Utf8Character decodeUtf8(std::string_view bytes) {
  if (bytes.empty()) return {std::nullopt, 0};
  const auto first = static_cast<std::uint8_t>(bytes[0]);
  if (first < 0x80) return {first, 1};
  std::size_t length = 0;
  char32_t value = 0;
  std::uint8_t lowest = 0x80;  // the second byte's range, which rules out overlong forms
  std::uint8_t highest = 0xBF;
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
    value = first & 0x1Fu;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    value = first & 0x0Fu;
    if (first == 0xE0) lowest = 0xA0;
    if (first == 0xED) highest = 0x9F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    value = first & 0x07u;
    if (first == 0xF0) lowest = 0x90;
    if (first == 0xF4) highest = 0x8F;
  } else {
    return {std::nullopt, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return {std::nullopt, 0};
    const auto next = static_cast<std::uint8_t>(bytes[i]);
    const std::uint8_t low = i == 1 ? lowest : 0x80;
    const std::uint8_t high = i == 1 ? highest : 0xBF;
    if (next < low || next > high) return {std::nullopt, i};
    value = (value << 6) | (next & 0x3Fu);
  }
  return {value, length};
}

}  // namespace swapdoc::host
