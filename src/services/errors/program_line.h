#pragma once

#include <cstdint>

namespace swapdoc {

// The number of a program line (10 to 10020). Error reports print it and the
// error trap decides by it.
using LineNumber = std::uint16_t;

}  // namespace swapdoc
