#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace swapdoc {

// How much of a WordStar 3/4 text hardReturnsWithoutCr looks at.
constexpr std::size_t BARE_LINE_FEEDS_WINDOW = 1 << 16;

// Whether a WordStar 3/4 text (its first bytes, up to its end mark) ends
// its hard lines in a bare LF: it holds LFs that follow no CR and soft
// returns (8Dh 0Ah), and no CR LF at all, as a copy through a tool that
// stripped CRs leaves it.
bool hardReturnsWithoutCr(std::span<const std::uint8_t> text);

}  // namespace swapdoc
