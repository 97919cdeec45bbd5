#pragma once

#include <cstddef>
#include <string>

namespace swapdoc::testing {

// The bytes of WordStar 5 to 7 documents, as those releases write them.

// Two length bytes, low first.
inline std::string lengthBytes(std::size_t length) {
  return {static_cast<char>(length & 0xFF), static_cast<char>(length >> 8)};
}

// A symmetrical sequence: 1Dh, its length, its type and contents, the
// length again and 1Dh; the length counts every byte after the first two
// length bytes.
inline std::string sequence(int type, const std::string& contents) {
  const std::size_t length = 1 + contents.size() + 3;
  return "\x1d" + lengthBytes(length) + static_cast<char>(type) + contents + lengthBytes(length) +
         "\x1d";
}

// The 128-byte header: a sequence of type 0 whose contents begin with
// `settings` (the release byte, then the printer driver's name ended by
// NUL) and are zeros after them.
inline std::string documentHeader(std::string settings) {
  settings.resize(121, '\0');
  return sequence(0, settings);
}

// A document of `release` (55h: 5.5): the header naming `printer`, then
// `text`.
inline std::string wordStar5Document(const std::string& text,
                                     const std::string& printer = "HPLASER",
                                     char release = '\x55') {
  return documentHeader(release + printer) + text;
}

}  // namespace swapdoc::testing
