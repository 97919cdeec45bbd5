#pragma once

#include <optional>
#include <string_view>

namespace swapdoc {

// Cuts a typed answer into the one text item it must hold: blanks in front
// skipped; a double-quoted item taken up to the next double quote, with only
// blanks behind it; any other item up to the end, trailing blanks removed.
// An answer that holds a comma outside quotes, or text behind a closing
// quote, holds no single item: nullopt.
std::optional<std::string_view> cutAnswerItem(std::string_view answer);

}  // namespace swapdoc
