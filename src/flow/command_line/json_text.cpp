/*
 * Builds the pieces of JSON text, strings, byte lists and numbers, that callers join into objects.
 * jsonString and validUtf8 both step through text by utf8Length, where 0 means a byte that starts
 * no valid sequence.
 */
#include "flow/command_line/json_text.h"

#include <algorithm>
#include <cstdio>

#include "flow/command_line/shown_names.h"

namespace swapdoc {

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const std::size_t length = utf8Length(text.substr(at));
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else if (length == 0) {
      out += "\\ufffd";
    } else {
      out.append(text.substr(at, length));
    }
    // A stray byte has length 0, so step at least one or the loop would never end.
    at += std::max<std::size_t>(length, 1);
  }
  return out + "\"";
}

bool validUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8Length(text.substr(at));
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string jsonBytes(std::string_view text) {
  std::string out = "[";
  for (const char byte : text) {
    if (out.size() > 1) out += ",";
    // Without the cast, byte 0xE9 could print as -23 instead of 233 where char is signed.
    out += std::to_string(static_cast<unsigned char>(byte));
  }
  return out + "]";
}

std::string jsonNumber(const std::optional<std::uint64_t>& number) {
  return number ? std::to_string(*number) : "null";
}

}  // namespace swapdoc
