#pragma once

#include <cstddef>
#include <cstdint>

namespace swapdoc {

// Whether the WordStar filter keeps a byte, its high bit aside: 31 to 127,
// and 160 to 255. 159 is no soft hyphen: it goes.
constexpr bool keptByte(std::uint8_t byte) {
  return (byte & 0x7F) >= 32 || byte == 31;
}

// How many bytes from `bytes` on (at most `most`) are kept.
std::size_t keptRunLength(const std::uint8_t* bytes, std::size_t most);

}  // namespace swapdoc
