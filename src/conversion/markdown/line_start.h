#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace swapdoc {

// What the first characters of a Markdown line say: a block's marker that
// pandoc or a CommonMark reader would take (a heading, quote, list item,
// thematic break, setext underline, definition, table border, title
// block), with the position of the one character whose escape undoes it;
// or nothing; or that more of the line is needed to tell.
struct LineStartVerdict {
  bool decided = false;
  std::optional<std::size_t> escapeAt;
};

struct LineStartContext {
  bool lineEnds = false;         // `start` is the whole line
  bool followsText = false;      // a line of the same paragraph is above it
  bool firstOfDocument = false;  // the document's first line
};

LineStartVerdict judgeLineStart(std::string_view start, const LineStartContext& context);

// The longest start judgeLineStart may ask for before a line of one
// character and blanks, which it decides by its end, is given up on and
// its first character escaped.
constexpr std::size_t LINE_START_LONGEST = 128;

}  // namespace swapdoc
