#include "flow/command_line/shown_names.h"

#include <cstdint>

namespace swapdoc {

std::size_t utf8Length(std::string_view text) {
  const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(text[at]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xbf;  // the bounds of the second byte
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;   // no overlong forms
    if (lead == 0xed) high = 0x9f;  // no surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t at = 2; at < length; ++at) {
    if (byte(at) < 0x80 || byte(at) > 0xbf) return 0;
  }
  return length;
}

namespace {

// The code point of a valid UTF-8 character of `length` bytes.
char32_t codePointOf(std::string_view text, std::size_t length) {
  const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(text[at]); };
  if (length == 1) return byte(0);
  char32_t point = byte(0) & (0x7fu >> length);
  for (std::size_t at = 1; at < length; ++at) point = (point << 6) | (byte(at) & 0x3fu);
  return point;
}

// What can turn or break the line a message stands on though it draws
// nothing itself: the marks and embeddings that reorder text, and the line
// and paragraph separators.
bool reordersOrBreaks(char32_t point) {
  return point == 0x061c || point == 0x200e || point == 0x200f ||
         (point >= 0x202a && point <= 0x202e) || (point >= 0x2066 && point <= 0x2069) ||
         point == 0x2028 || point == 0x2029;
}

// The length of the printable UTF-8 character at the front of `text`, or 0
// for a control character, a C1 control, a character that reorders or
// breaks the line, or a byte that starts no valid sequence.
std::size_t printableLength(std::string_view text) {
  const auto lead = static_cast<std::uint8_t>(text[0]);
  if (lead < 0x80) return lead >= 0x20 && lead != 0x7f ? 1 : 0;
  // U+0080 to U+009F, the C1 controls.
  if (lead == 0xc2 && text.size() > 1 && static_cast<std::uint8_t>(text[1]) < 0xa0) return 0;
  const std::size_t length = utf8Length(text);
  if (length == 0 || reordersOrBreaks(codePointOf(text, length))) return 0;
  return length;
}

bool needsQuoting(std::string_view name) {
  // An empty name would show as nothing at all.
  if (name.empty()) return true;
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = printableLength(name.substr(at));
    if (length == 0) return true;
    at += length;
  }
  return false;
}

// A byte inside $'...': the shell's letter where it has one, else octal.
std::string escaped(std::uint8_t byte) {
  switch (byte) {
    case '\a':
      return "\\a";
    case '\b':
      return "\\b";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\v':
      return "\\v";
    case '\f':
      return "\\f";
    case '\r':
      return "\\r";
    default:
      return {'\\', static_cast<char>('0' + (byte >> 6)),
              static_cast<char>('0' + ((byte >> 3) & 7)), static_cast<char>('0' + (byte & 7))};
  }
}

}  // namespace

// Plain runs stand in '...', where a quote is '\''; what cannot be shown
// stands in $'...' runs between them.
std::string shownName(std::string_view name) {
  if (!needsQuoting(name)) return std::string(name);
  std::string shown = "'";
  bool escaping = false;
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = printableLength(name.substr(at));
    if (length == 0) {
      if (!escaping) shown += "'$'";
      escaping = true;
      shown += escaped(static_cast<std::uint8_t>(name[at++]));
      continue;
    }
    if (name[at] == '\'') {
      // Either run ends, an escaped quote, and a plain run begins.
      shown += "'\\''";
    } else {
      if (escaping) shown += "''";
      shown.append(name.substr(at, length));
    }
    escaping = false;
    at += length;
  }
  return shown + "'";
}

}  // namespace swapdoc
