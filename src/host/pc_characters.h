#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "services/text/pc_characters.h"

namespace swapdoc::host {

// The PC character set: the glyph of every code 0 to 255 as UTF-8 (blanks for
// 0 and 255, the PC's pictures for 1 to 31 and 127), and back.
std::string_view glyphUtf8(std::uint8_t code);
// The character the PC shows for a code: its picture, a plain space for 0
// and 255.
char32_t glyphCharacter(std::uint8_t code);
// The character a code stands for in names: 0 to 127 as in ASCII, 128 to
// 255 the PC's characters.
char32_t characterOfCode(std::uint8_t code);
std::optional<std::uint8_t> codeOfCharacter(char32_t character);

// One UTF-8 character at the front of `bytes`: its value and length, or
// nullopt for bytes that do not form one (`length` then tells how many bytes
// make the invalid piece, by maximal subparts), or a length of 0 when the
// bytes may still become one.
struct Utf8Character {
  std::optional<char32_t> character;
  std::size_t length = 0;
};
Utf8Character decodeUtf8(std::string_view bytes);

}  // namespace swapdoc::host
