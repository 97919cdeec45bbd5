#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace swapdoc {

// A JSON string: quotes, backslashes and control codes escaped, and each
// byte that is not part of valid UTF-8 (a name in another character set)
// as the replacement character U+FFFD.
std::string jsonString(std::string_view text);
bool validUtf8(std::string_view text);
// A text's bytes as a JSON array of numbers, for a name that no JSON
// string holds exactly.
std::string jsonBytes(std::string_view text);
// A number, or null for none.
std::string jsonNumber(const std::optional<std::uint64_t>& number);

// A JSON array of strings.
template <typename Items>
std::string jsonList(const Items& items) {
  std::string out = "[";
  for (const auto& item : items) {
    if (out.size() > 1) out += ",";
    out += jsonString(item);
  }
  return out + "]";
}

}  // namespace swapdoc
