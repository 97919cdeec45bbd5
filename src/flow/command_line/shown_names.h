#pragma once

#include <string>
#include <string_view>

namespace swapdoc {

// A name as messages and the progress line show it: as it is, unless it
// is empty or holds a control character, a character that reorders or
// breaks the line (U+202E, U+2028, ...) or bytes that are not UTF-8. Such a
// name is quoted as a shell reads it back, the way coreutils quote it
// ('nl'$'\n''name.txt', and '' for an empty one), so that a message about
// it is always one line and no name can move the cursor or turn the line.
std::string shownName(std::string_view name);

// The length of the UTF-8 character at the front of `text`, at least one
// byte long; 0 where a byte starts no valid sequence (an overlong form, a
// surrogate, a cut-off one, a stray continuation byte).
std::size_t utf8Length(std::string_view text);

}  // namespace swapdoc
