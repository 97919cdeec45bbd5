#pragma once

#include <cstdint>

#include "services/files/stop_bytes.h"
#include "services/text/byte_values.h"

namespace swapdoc {

// The WordStar filter keeps a byte, its high bit aside, from 31 to 127, and
// 160 to 255; 159 is no soft hyphen and goes. These are the bytes it does not
// keep, at which a scan of kept bytes stops.
constexpr StopBytes UNKEPT_BYTES = StopBytes::of(LOW_BITS, SOFT_HYPHEN, {SOFT_HYPHEN | HIGH_BIT});

// Whether a WordStar 5 to 7 document keeps a byte as it stands among its
// text: 31 to 127, and 128 to 255 as the PC characters they are, but for
// the soft return (141), which ends a line. The soft space (160) is kept
// as a space.
constexpr bool keptWordStar5Byte(std::uint8_t byte) {
  return byte >= SOFT_HYPHEN && byte != SOFT_CR;
}

constexpr StopBytes UNKEPT_WORDSTAR5_BYTES = StopBytes::of(0xFF, SOFT_HYPHEN, {SOFT_CR});

}  // namespace swapdoc
