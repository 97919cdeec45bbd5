#pragma once

#include <cstddef>
#include <cstdint>

namespace swapdoc {

// How many bytes from `bytes` on (at most `most`) come before the first one
// that reading a line must look at: 0, LF, CR or the end mark. Up to 15
// bytes past `most` may be read (not used): they must be there.
std::size_t plainRunLength(const std::uint8_t* bytes, std::size_t most);

}  // namespace swapdoc
