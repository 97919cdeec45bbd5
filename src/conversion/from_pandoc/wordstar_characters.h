#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace swapdoc {

// A character of a modern document as a WordStar 3/4 document holds it:
// its bytes, the columns they take on the line and whether something else
// stood in for it.
struct WordStarCharacter {
  std::string bytes;
  int columns = 0;
  bool approximated = false;
};

// Printable ASCII as it is; a PC character (code page 437, 128 to 255) as
// the extended-character sequence 1Bh, its byte, 1Ch, which WordStar 3.4
// and later read; anything else as its nearest ASCII (accents dropped) or
// "?". Control characters never pass: each would be a print code.
WordStarCharacter wordStarCharacter(char32_t character);

// The PC byte of a character for a dot line, where bytes are the line's
// own; ASCII as it is, 0 when the PC has no such character.
std::uint8_t pcByteOf(char32_t character);

// Reads UTF-8 one character at a time; a malformed sequence reads as
// U+FFFD, one for each maximal part of it.
class Utf8Reader {
 public:
  explicit Utf8Reader(std::string_view text) : text_(text) {}
  bool atEnd() const { return at_ >= text_.size(); }
  char32_t next();

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace swapdoc
