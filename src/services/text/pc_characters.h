#pragma once

#include <cstdint>
#include <string>

namespace swapdoc {

// The character a byte of a DOS text stands for: 0 to 127 as in ASCII, 128
// to 255 the PC's characters (code page 437).
char32_t pcCharacter(std::uint8_t code);

// The UTF-8 of one character, appended.
void appendUtf8(std::string& out, char32_t character);

}  // namespace swapdoc
