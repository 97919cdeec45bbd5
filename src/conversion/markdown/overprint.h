#pragma once

#include <cstdint>
#include <optional>

namespace swapdoc {

// The PC character that a letter overprinted with an accent (' ` ^ ~ " ,)
// makes, where code page 437 has one: e, 08h, ' is é.
std::optional<std::uint8_t> composedCharacter(std::uint8_t letter, std::uint8_t accent);

}  // namespace swapdoc
