#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace swapdoc::testing {

// The main menu's seven rows as the screen shows them, with `answer` typed
// behind "Select:".
inline std::vector<std::string> menuRows(std::string_view answer = "") {
  return {
      "          ==== SWAPDOC ====",
      "",
      "            1 - DOS TO WS",
      "            2 - WS to DOS",
      "            X - exit",
      "",
      "         Select:" + std::string(answer),
  };
}

// Rows one after the other.
inline std::vector<std::string> joined(std::vector<std::string> first,
                                       const std::vector<std::string>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

}  // namespace swapdoc::testing
