#pragma once

// What the whole-line passes of WordStar to DOS share, for documents of
// every release: the enhancement rows as the lines at hand change them, and
// the bounds within which no statement on a line can fail.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "conversion/conversion_tables.h"

namespace swapdoc {

// Bytes looked at, and written, at a time.
constexpr std::size_t LINES_BLOCK = 16;
// The store's room that the statements on a line need beyond three times
// its charge: the held byte read and changed beside it, the tests of its
// first and last byte, an enhancement's mark.
constexpr std::size_t ROOM_BESIDE_LINES = 64;

// The enhancement rows as the lines at hand change them: the first rows of
// the table, whose states become the table's once a line is whole.
struct LineEnhancements {
  static constexpr std::size_t MOST = 8;
  std::size_t count = 0;
  std::array<std::uint8_t, MOST> codes{};
  std::array<std::string_view, MOST> openMarks{};
  std::array<std::string_view, MOST> closeMarks{};
  std::array<bool, MOST> open{};

  // The table's rows; false when there are more than a pass follows.
  bool load(const ConversionTables& tables) {
    const auto rows = static_cast<std::size_t>(tables.enhancementCount);
    if (rows > MOST) return false;
    count = rows;
    for (std::size_t i = 0; i < count; ++i) {
      const EnhancementRow& row = tables.enhancementTable[i];
      codes[i] = static_cast<std::uint8_t>(row.code);
      openMarks[i] = row.openMark.bytes();
      closeMarks[i] = row.closeMark.bytes();
      open[i] = row.isOpen;
    }
    return true;
  }
  void store(ConversionTables& tables) const {
    for (std::size_t i = 0; i < count; ++i) tables.enhancementTable[i].isOpen = open[i];
  }

  // What a control code writes into the line at `out`: every row of its
  // code adds its mark and turns over. Where the line goes on, or null
  // when the marks do not fit before `end`.
  std::uint8_t* mark(std::uint8_t code, std::uint8_t* out, const std::uint8_t* end) {
    for (std::size_t i = 0; i < count; ++i) {
      if (codes[i] != code) continue;
      const std::string_view mark = open[i] ? closeMarks[i] : openMarks[i];
      if (static_cast<std::size_t>(end - out) < mark.size()) return nullptr;
      out = std::copy(mark.begin(), mark.end(), out);
      open[i] = !open[i];
    }
    return out;
  }
};

}  // namespace swapdoc
