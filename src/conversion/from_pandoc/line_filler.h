#pragma once

#include <string>
#include <vector>

#include "conversion/from_pandoc/paragraph_text.h"

namespace swapdoc {

// Where a block's lines stand: the blanks before its first line and its
// marker there (a list item's "1. "), the blanks before every other line,
// and the right margin, the last column a word may fill.
struct LineShape {
  int firstIndent = 0;
  std::string marker;
  int indent = 0;
  int margin = 65;
};

// The pieces filled as WordStar fills them: as many words to a line as fit
// by the margin, a full line ending in a blank and a soft return, a hard
// return where the text has one and after the last line. A word wider than
// the room has a line of its own. Print codes take no column.
std::string fillLines(const std::vector<TextPiece>& pieces, const LineShape& shape);

// The pieces as lines that are not filled: a line ends only where the text
// has a hard return, and after the last.
std::string keepLines(const std::vector<TextPiece>& pieces, const LineShape& shape);

// The WordStar line ends.
inline constexpr std::string_view HARD_RETURN = "\r\n";
inline constexpr std::string_view SOFT_RETURN = " \x8d\n";

}  // namespace swapdoc
