#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/pc_characters.h"

namespace swapdoc::host {

// The character set of the user's terminal, as the locale names it: how each
// PC code is shown there, one character a cell, and which character typed
// bytes stand for. UTF-8 unless the locale says otherwise.
class Charset {
 public:
  // UTF-8.
  Charset();
  // A codeset by the name iconv knows it by (the locale's CODESET); UTF-8
  // when iconv knows no such codeset.
  explicit Charset(const std::string& codeset);
  // The set of the locale that the environment chooses for characters
  // (LC_ALL, LC_CTYPE, LANG); the program's own locale is left as it is.
  static Charset ofLocale();
  static const Charset& utf8();

  bool isUtf8() const { return utf8_; }
  // The bytes that show `code` in one cell: its PC glyph, a stand-in
  // the set's transliteration gives, or "?".
  std::string_view glyph(std::uint8_t code) const { return glyphs_[code]; }
  // The character at the front of typed bytes, as decodeUtf8 tells it.
  Utf8Character decode(std::string_view bytes) const;

 private:
  void buildFor(const std::string& codeset);

  bool utf8_ = true;
  bool singleByte_ = false;
  std::array<std::string, 256> glyphs_;
  // A single-byte set: the character of each byte; 0 for none.
  std::array<char32_t, 256> characters_{};
};

}  // namespace swapdoc::host
