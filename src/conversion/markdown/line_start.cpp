#include "conversion/markdown/line_start.h"

#include <algorithm>

namespace swapdoc {

namespace {

// pandoc takes a list number of any length (CommonMark of nine digits at
// most); longer than this a line's start is not judged.
constexpr std::size_t LONGEST_NUMBER = 100;
constexpr std::size_t MOST_HASHES = 6;
// Longer than any roman number a list counts to.
constexpr std::size_t LONGEST_ROMAN = 12;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isRomanDigit(char c) {
  return std::string_view("ivxlcdmIVXLCDM").find(c) != std::string_view::npos;
}

LineStartVerdict undecided() {
  return {};
}
LineStartVerdict none() {
  return {true, std::nullopt};
}
LineStartVerdict escape(std::size_t at) {
  return {true, at};
}

// After a marker ending at `at`: a blank or the line's end makes it one.
LineStartVerdict markerEndsAt(std::string_view start, const LineStartContext& context,
                              std::size_t at, std::size_t escapeAt) {
  if (at < start.size()) return start[at] == ' ' ? escape(escapeAt) : none();
  return context.lineEnds ? escape(escapeAt) : undecided();
}

// A line of one character (and blanks): a thematic break of three or more,
// a setext underline under a line of text.
LineStartVerdict ruledLine(std::string_view start, const LineStartContext& context,
                           std::size_t fewest) {
  const char rule = start.front();
  const char allowed[] = {rule, ' '};
  if (start.find_first_not_of(std::string_view(allowed, 2)) != std::string_view::npos) {
    return none();
  }
  if (!context.lineEnds) {
    return start.size() >= LINE_START_LONGEST ? escape(0) : undecided();
  }
  const auto count = static_cast<std::size_t>(std::count(start.begin(), start.end(), rule));
  return count >= fewest ? escape(0) : none();
}

// "4." "4)" "a." "II)" and the like: digits, one letter or a roman
// number, then "." or ")".
LineStartVerdict orderedMarker(std::string_view start, const LineStartContext& context) {
  std::size_t at = 0;
  if (isDigit(start[0])) {
    while (at < start.size() && isDigit(start[at])) ++at;
    if (at > LONGEST_NUMBER) return none();
  } else if (isRomanDigit(start[0])) {
    while (at < start.size() && isRomanDigit(start[at])) ++at;
    if (at > LONGEST_ROMAN) return none();
  } else {
    at = 1;  // a letter alone
  }
  if (at == start.size()) return context.lineEnds ? none() : undecided();
  if (start[at] != '.' && start[at] != ')') return none();
  return markerEndsAt(start, context, at + 1, at);
}

// "(a)" "(4)" "(iv)" "(@)" "(@label)".
LineStartVerdict enclosedMarker(std::string_view start, const LineStartContext& context) {
  std::size_t at = 1;
  if (at == start.size()) return context.lineEnds ? none() : undecided();
  const char first = start[at];
  if (first == '@') {
    ++at;
    while (at < start.size() && (isAsciiLetter(start[at]) || isDigit(start[at]) ||
                                 start[at] == '_' || start[at] == '-')) {
      ++at;
    }
  } else if (isDigit(first)) {
    while (at < start.size() && isDigit(start[at])) ++at;
    if (at - 1 > LONGEST_NUMBER) return none();
  } else if (isRomanDigit(first)) {
    while (at < start.size() && isRomanDigit(start[at])) ++at;
    if (at - 1 > LONGEST_ROMAN) return none();
  } else if (isAsciiLetter(first)) {
    ++at;
  } else {
    return none();
  }
  if (at == start.size()) return context.lineEnds ? none() : undecided();
  if (start[at] != ')') return none();
  return markerEndsAt(start, context, at + 1, 0);
}

LineStartVerdict hashes(std::string_view start, const LineStartContext& context) {
  std::size_t at = 0;
  while (at < start.size() && start[at] == '#') ++at;
  if (at > MOST_HASHES) return none();
  if (at == start.size()) return context.lineEnds ? escape(0) : undecided();
  if (start[at] == ' ') return escape(0);
  // "#." and "#)" number a list by themselves.
  if (at == 1 && (start[at] == '.' || start[at] == ')')) return markerEndsAt(start, context, 2, 1);
  return none();
}

// "-", "+" or "*" and a blank: a bullet; "+-" or "+=": a grid table's
// border.
LineStartVerdict bullet(std::string_view start, const LineStartContext& context) {
  if (start.size() == 1 && !context.lineEnds) return undecided();
  if (start.size() == 1 || start[1] == ' ') return escape(0);
  if (start[0] == '+') return start[1] == '-' || start[1] == '=' ? escape(0) : none();
  return ruledLine(start, context, start[0] == '-' && context.followsText ? 1 : 3);
}

}  // namespace

LineStartVerdict judgeLineStart(std::string_view start, const LineStartContext& context) {
  if (start.empty()) return context.lineEnds ? none() : undecided();
  const char first = start.front();
  switch (first) {
    case '#':
      return hashes(start, context);
    case '>':
      return escape(0);
    case '-':
    case '+':
    case '*':
      return bullet(start, context);
    case '_':
      return ruledLine(start, context, 3);
    case '=':
      return context.followsText ? ruledLine(start, context, 1) : none();
    case ':':
    case '~':
      if (start.size() == 1) return context.lineEnds ? escape(0) : undecided();
      return start[1] == ' ' || (first == ':' && start[1] == ':') ? escape(0) : none();
    case '%':
      return context.firstOfDocument ? escape(0) : none();
    case '(':
      return enclosedMarker(start, context);
    default:
      if (isDigit(first) || isAsciiLetter(first)) return orderedMarker(start, context);
      return none();
  }
}

}  // namespace swapdoc
