#include "conversion/document/inline_writer.h"

#include "services/text/pc_characters.h"

namespace swapdoc {

namespace {

constexpr std::size_t FLUSH_AT = 1 << 16;

struct Delimiters {
  StyleSet style;
  std::string_view open;
  std::string_view close;
  // The same span written with underscores, for a span that starts right
  // after a closing run of stars, which would otherwise run into it.
  std::string_view alternative;
};

// In the order spans are opened together.
constexpr std::array<Delimiters, styles::COUNT> DELIMITERS{{
    {styles::STRONG, "**", "**", "__"},
    {styles::EMPHASIS, "*", "*", "_"},
    {styles::UNDERLINE, "[", "]{.underline}", ""},
    {styles::STRIKEOUT, "~~", "~~", ""},
    {styles::SUPERSCRIPT, "^", "^", ""},
    {styles::SUBSCRIPT, "~", "~", ""},
}};

const Delimiters& delimitersOf(StyleSet style) {
  for (const Delimiters& delimiters : DELIMITERS) {
    if (delimiters.style == style) return delimiters;
  }
  return DELIMITERS.front();
}

bool isBlankSide(int side) {
  return side == 0;
}
bool isAlphanumeric(int side) {
  return (side >= '0' && side <= '9') || (side >= 'a' && side <= 'z') ||
         (side >= 'A' && side <= 'Z') || side >= 128;
}
bool isPunctuation(int side) {
  return !isBlankSide(side) && !isAlphanumeric(side);
}
bool isAsciiLetter(int side) {
  return (side >= 'a' && side <= 'z') || (side >= 'A' && side <= 'Z');
}

// Whether a run of `_` here could open or close emphasis.
bool underscoreFlanks(int before, int after) {
  if (isAlphanumeric(before) && isAlphanumeric(after)) return false;
  const bool left = !isBlankSide(after) && (!isPunctuation(after) || !isAlphanumeric(before));
  const bool right = !isBlankSide(before) && (!isPunctuation(before) || !isAlphanumeric(after));
  return left || right;
}

}  // namespace

void InlineWriter::startLine(std::string_view prefix, bool followsText, bool firstOfDocument) {
  writeText(prefix);
  judging_ = true;
  prefix_.clear();
  context_ = LineStartContext{false, followsText, firstOfDocument};
  blanks_ = 0;
  held_ = NOTHING;
  before_ = EDGE;
}

void InlineWriter::character(std::uint8_t code, StyleSet wanted) {
  if (judging_) {
    if (wanted == current_) {
      if (!prefix_.empty()) prefix_.append(blanks_, ' ');
      blanks_ = 0;
      prefix_.push_back(static_cast<char>(code));
      const LineStartVerdict verdict = judgeLineStart(prefix_, context_);
      if (verdict.decided || prefix_.size() >= LINE_START_LONGEST) {
        decidePrefix(NOTHING, false);
      }
      return;
    }
    decidePrefix(delimitersOf(firstOf(wanted)).open.front(), false);
  }
  changeStyles(wanted);
  put(code);
}

void InlineWriter::raw(std::string_view text) {
  if (judging_) decidePrefix(text.front(), false);
  writeBlanks();
  writeMarkup(text);
}

void InlineWriter::endLine(bool hardBreak) {
  if (judging_) decidePrefix(EDGE, true);
  blanks_ = 0;
  changeStyles(0);
  releaseHeld(hardBreak ? '\\' : EDGE);
  writeText(hardBreak ? "\\\n" : "\n");
}

void InlineWriter::flush() {
  if (buffer_.empty()) return;
  out_.write(buffer_);
  buffer_.clear();
}

// The line's first characters are judged, with `next` after them (NOTHING
// when they were judged by themselves), and written with the backslash the
// verdict asks for.
void InlineWriter::decidePrefix(int next, bool lineEnds) {
  judging_ = false;
  std::string start = prefix_;
  prefix_.clear();
  LineStartContext context = context_;
  context.lineEnds = lineEnds;
  if (next != NOTHING && next != EDGE) start.push_back(static_cast<char>(next));
  LineStartVerdict verdict = judgeLineStart(start, context);
  if (!verdict.decided) verdict = {true, 0};
  const std::size_t count = start.size() - (next != NOTHING && next != EDGE ? 1 : 0);
  for (std::size_t at = 0; at < count; ++at) {
    const auto code = static_cast<std::uint8_t>(start[at]);
    if (code == ' ') {
      blanks_ += 1;
      continue;
    }
    writeBlanks();
    if (verdict.escapeAt == at) {
      releaseHeld(code);
      putJudged(code, true);
    } else {
      put(code);
    }
  }
}

void InlineWriter::put(std::uint8_t code) {
  releaseHeld(code);
  held_ = code;
}

// A character whose escape is already decided.
void InlineWriter::putJudged(std::uint8_t code, bool escaped) {
  if (escaped) buffer_.push_back('\\');
  writeCode(code);
  before_ = code;
  closedLast_ = false;
}

// The held character, now that `next` follows it.
void InlineWriter::releaseHeld(int next) {
  if (held_ == NOTHING) return;
  const auto code = static_cast<std::uint8_t>(held_);
  held_ = NOTHING;
  putJudged(code, needsEscape(code, before_, next == NOTHING ? EDGE : next));
}

bool InlineWriter::needsEscape(std::uint8_t code, int before, int after) const {
  switch (code) {
    case '\\':
    case '`':
    case '|':
      return true;
    case '*':
    case '~':
    case '^':
      return !(isBlankSide(before) && isBlankSide(after));
    case '_':
      return underscoreFlanks(before, after);
    case '$':
      return !isBlankSide(after) || (!isBlankSide(before) && !(after >= '0' && after <= '9'));
    case '<':
      return isAsciiLetter(after) || after == '/' || after == '!' || after == '?';
    case '&':
      return isAsciiLetter(after) || after == '#';
    case '@':
      return !isAlphanumeric(before) && (isAlphanumeric(after) || after == '_' || after == '{');
    case ']':
      return (current_ & styles::UNDERLINE) != 0 || after == '(' || after == '[' || after == '{' ||
             after == ':';
    case '[':
      return (current_ & styles::UNDERLINE) != 0;
    default:
      return false;
  }
}

// Spans that end are closed before the blanks, spans that begin opened
// after them; a span inside one that ends is closed with it and opened
// again.
void InlineWriter::changeStyles(StyleSet wanted) {
  if (wanted == current_) {
    writeBlanks();
    return;
  }
  std::size_t keep = 0;
  while (keep < openCount_ && (wanted & open_[keep]) != 0) ++keep;
  while (openCount_ > keep) close(open_[--openCount_]);
  current_ = 0;
  for (std::size_t at = 0; at < openCount_; ++at) current_ |= open_[at];
  writeBlanks();
  for (const Delimiters& delimiters : DELIMITERS) {
    if ((wanted & delimiters.style) != 0 && (current_ & delimiters.style) == 0) {
      open(delimiters.style);
    }
  }
}

void InlineWriter::open(StyleSet style) {
  const Delimiters& delimiters = delimitersOf(style);
  const bool alternative =
      !delimiters.alternative.empty() && held_ == NOTHING && before_ == '*' && closedLast_;
  if (alternative) alternatives_ |= style;
  writeMarkup(alternative ? delimiters.alternative : delimiters.open);
  closedLast_ = false;
  open_[openCount_++] = style;
  current_ |= style;
}

void InlineWriter::close(StyleSet style) {
  const Delimiters& delimiters = delimitersOf(style);
  const bool alternative = (alternatives_ & style) != 0;
  alternatives_ &= static_cast<StyleSet>(~style);
  writeMarkup(alternative ? delimiters.alternative : delimiters.close);
  closedLast_ = true;
  current_ &= static_cast<StyleSet>(~style);
}

void InlineWriter::writeMarkup(std::string_view text) {
  releaseHeld(static_cast<std::uint8_t>(text.front()));
  writeText(text);
  before_ = static_cast<std::uint8_t>(text.back());
  closedLast_ = false;
}

// Inside a superscript or subscript a blank is escaped: pandoc's take no
// plain ones.
void InlineWriter::writeBlanks() {
  if (blanks_ == 0) return;
  releaseHeld(EDGE);
  const bool escaped = (current_ & (styles::SUPERSCRIPT | styles::SUBSCRIPT)) != 0;
  for (; blanks_ > 0; --blanks_) writeText(escaped ? "\\ " : " ");
  before_ = escaped ? ' ' : EDGE;
  closedLast_ = false;
}

void InlineWriter::writeCode(std::uint8_t code) {
  if (code < 128) {
    buffer_.push_back(static_cast<char>(code));
  } else {
    appendUtf8(buffer_, pcCharacter(code));
  }
  if (buffer_.size() >= FLUSH_AT) flush();
}

void InlineWriter::writeText(std::string_view text) {
  if (text.empty()) return;
  buffer_.append(text);
  if (buffer_.size() >= FLUSH_AT) flush();
}

}  // namespace swapdoc
