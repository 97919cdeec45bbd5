#include "conversion/document/inline_writer.h"

#include <algorithm>
#include <utility>

#include "services/text/pc_characters.h"

namespace swapdoc {

namespace {

constexpr std::size_t FLUSH_AT = 1 << 16;
constexpr std::uint8_t BLANK_CODE = ' ';
constexpr std::string_view TILDE_PARTING = "<!-- -->";

struct Delimiters {
  StyleSet style;
  std::string_view open;
  std::string_view close;
  // GitHub's, then CommonMark's: raw HTML tags where they have no span.
  std::string_view gfmOpen;
  std::string_view gfmClose;
  std::string_view commonOpen;
  std::string_view commonClose;
};

// In the order spans are opened together: the stars, which CommonMark
// reads too, innermost, next to the text they hold.
constexpr std::array<Delimiters, styles::COUNT> DELIMITERS{{
    {styles::UNDERLINE, "[", "]{.underline}", "<ins>", "</ins>", "<ins>", "</ins>"},
    {styles::STRIKEOUT, "~~", "~~", "~~", "~~", "<del>", "</del>"},
    {styles::SUPERSCRIPT, "^", "^", "<sup>", "</sup>", "<sup>", "</sup>"},
    {styles::SUBSCRIPT, "~", "~", "<sub>", "</sub>", "<sub>", "</sub>"},
    {styles::STRONG, "**", "**", "**", "**", "**", "**"},
    {styles::EMPHASIS, "*", "*", "*", "*", "*", "*"},
}};

// The spans whose stars CommonMark takes only where they flank the text:
// not after a letter and before punctuation (opening), nor after
// punctuation and before a letter (closing).
constexpr StyleSet STARS = styles::STRONG | styles::EMPHASIS;

// Where spans are raw HTML tags, the tags open outermost, so that every
// run of delimiters stands next to the text it holds.
constexpr std::array<StyleSet, styles::COUNT> TAGS_FIRST{{
    styles::UNDERLINE,
    styles::SUPERSCRIPT,
    styles::SUBSCRIPT,
    styles::STRIKEOUT,
    styles::STRONG,
    styles::EMPHASIS,
}};

const Delimiters& delimitersOf(StyleSet style) {
  for (const Delimiters& delimiters : DELIMITERS) {
    if (delimiters.style == style) return delimiters;
  }
  return DELIMITERS.front();
}

// The PC characters 128 to 255 that are neither letters nor digits: the
// currency signs, marks, box drawing, blocks and mathematical signs.
constexpr std::array<std::pair<int, int>, 7> PC_SYMBOLS{{
    {155, 158},
    {168, 170},
    {173, 223},
    {236, 236},
    {239, 251},
    {254, 254},
    {255, 255},
}};

// The no-break space, code 255, is a blank to the readers.
constexpr int PC_NO_BREAK_SPACE = 255;

bool isBlankSide(int side) {
  return side == 0 || side == PC_NO_BREAK_SPACE;
}
bool isAlphanumeric(int side) {
  if (side >= 128) {
    return std::none_of(PC_SYMBOLS.begin(), PC_SYMBOLS.end(), [&](const std::pair<int, int>& run) {
      return side >= run.first && side <= run.second;
    });
  }
  return (side >= '0' && side <= '9') || (side >= 'a' && side <= 'z') ||
         (side >= 'A' && side <= 'Z');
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
  heldHyphens_ = 0;
  heldEscaped_ = false;
  before_ = EDGE;
  afterTildes_ = false;
}

void InlineWriter::character(std::uint8_t code, StyleSet wanted) {
  if (judging_) {
    if (wanted == current_) {
      // The PC's no-break space stands for one among the first characters.
      if (!prefix_.empty()) prefix_.append(blanks_, noBreak_ ? '\xff' : ' ');
      blanks_ = 0;
      prefix_.push_back(static_cast<char>(code));
      const LineStartVerdict verdict = judgeLineStart(prefix_, context_);
      if (verdict.decided || prefix_.size() >= LINE_START_LONGEST) {
        decidePrefix(NOTHING, false);
      }
      return;
    }
    decidePrefix(openingOf(firstOpened(wanted)).front(), false);
  }
  // Stars that would open between a letter and punctuation open after the
  // punctuation instead: CommonMark would not take them there.
  const int last = held_ != NOTHING ? held_ : before_;
  if (blanks_ == 0 && isAlphanumeric(last) && isPunctuation(code) &&
      ((wanted & ~current_) & flanking()) != 0) {
    wanted = static_cast<StyleSet>(wanted & ~(wanted & ~current_ & flanking()));
  }
  changeStyles(wanted, code);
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
  changeStyles(0, hardBreak ? '\\' : EDGE);
  releaseHeld(hardBreak ? '\\' : EDGE);
  writeText(hardBreak ? "\\\n" : "\n");
}

void InlineWriter::flush() {
  freshOpens_ = 0;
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
  // Blanks after the characters come before whatever follows them.
  const std::size_t blanksAfter = blanks_;
  blanks_ = 0;
  if (blanksAfter > 0 && !lineEnds) next = ' ';
  LineStartContext context = context_;
  context.lineEnds = lineEnds;
  const bool nextShown = next != NOTHING && next != EDGE;
  if (nextShown) start.push_back(static_cast<char>(next));
  LineStartVerdict verdict = judgeLineStart(start, context);
  if (!verdict.decided) verdict = {true, 0};
  const std::size_t count = start.size() - (nextShown ? 1 : 0);
  for (std::size_t at = 0; at < count; ++at) {
    const auto code = static_cast<std::uint8_t>(start[at]);
    if (code == ' ') {
      blanks_ += 1;
      continue;
    }
    writeBlanks();
    if (verdict.escapeAt == at && code == '-') {
      // A hyphen's escape is decided with the run it starts.
      releaseHeld(code);
      put(code);
      heldEscaped_ = true;
    } else if (verdict.escapeAt == at) {
      releaseHeld(code);
      putJudged(code, true);
    } else {
      put(code);
    }
  }
  blanks_ += blanksAfter;
}

void InlineWriter::plainRun(std::span<const std::uint8_t> codes, StyleSet wanted) {
  std::size_t at = 0;
  // The first characters go one by one while they may still decide the
  // line's start or the spans around them.
  while (at < codes.size() && (judging_ || wanted != current_)) {
    if (codes[at] == BLANK_CODE) {
      blanks(1);
    } else {
      character(codes[at], wanted);
    }
    ++at;
  }
  if (at == codes.size()) return;
  // The rest as character() would write it: the blanks before it, the
  // character held, then all but the last at once, which is held.
  writeBlanks();
  releaseHeld(codes[at] == BLANK_CODE ? EDGE : codes[at]);
  const std::size_t last = codes.size() - 1;
  if (at < last) {
    const bool escapedBlanks = escapesBlanks();
    // The one place a plain character needs its backslash: "(" right
    // after a note's reference.
    if (afterMarkupBracket_ && codes[at] == '(') buffer_.push_back('\\');
    afterMarkupBracket_ = false;
    afterTildes_ = false;
    freshOpens_ = 0;
    while (at < last) {
      std::size_t end = at;
      while (end < last && codes[end] < 128 && !(escapedBlanks && codes[end] == BLANK_CODE)) ++end;
      if (end > at) {
        buffer_.append(reinterpret_cast<const char*>(codes.data() + at), end - at);
        at = end;
      } else if (codes[at] == BLANK_CODE) {
        buffer_.append("\\ ");
        ++at;
      } else {
        appendUtf8(buffer_, pcCharacter(codes[at++]));
      }
    }
    before_ = codes[last - 1] == BLANK_CODE ? (escapedBlanks ? ' ' : EDGE) : codes[last - 1];
    if (buffer_.size() >= FLUSH_AT) flush();
  }
  held_ = codes[last];
  heldHyphens_ = 1;
}

std::array<StyleSet, styles::COUNT> InlineWriter::openingOrder() const {
  if (dialect_ != MarkdownDialect::Pandoc) return TAGS_FIRST;
  std::array<StyleSet, styles::COUNT> order{};
  for (std::size_t at = 0; at < order.size(); ++at) order[at] = DELIMITERS[at].style;
  return order;
}

// GitHub's tildes, like the stars, count only where they flank the text.
StyleSet InlineWriter::flanking() const {
  return dialect_ == MarkdownDialect::Gfm ? STARS | styles::STRIKEOUT : STARS;
}

std::string_view InlineWriter::openingOf(StyleSet style) const {
  const Delimiters& delimiters = delimitersOf(style);
  switch (dialect_) {
    case MarkdownDialect::Gfm:
      return delimiters.gfmOpen;
    case MarkdownDialect::CommonMark:
      return delimiters.commonOpen;
    case MarkdownDialect::Pandoc:
      break;
  }
  return delimiters.open;
}

std::string_view InlineWriter::closingOf(StyleSet style) const {
  const Delimiters& delimiters = delimitersOf(style);
  switch (dialect_) {
    case MarkdownDialect::Gfm:
      return delimiters.gfmClose;
    case MarkdownDialect::CommonMark:
      return delimiters.commonClose;
    case MarkdownDialect::Pandoc:
      break;
  }
  return delimiters.close;
}

StyleSet InlineWriter::firstOpened(StyleSet wanted) const {
  const bool underlineInside = underlineOpensInside(wanted);
  for (const StyleSet style : openingOrder()) {
    if (underlineInside && style == styles::UNDERLINE) continue;
    if ((wanted & style) != 0 && (current_ & style) == 0) return style;
  }
  return DELIMITERS.front().style;
}

void InlineWriter::put(std::uint8_t code) {
  if (code == '-' && held_ == '-') {
    ++heldHyphens_;
    return;
  }
  releaseHeld(code);
  held_ = code;
  heldHyphens_ = 1;
}

// A character whose escape is already decided.
void InlineWriter::putJudged(std::uint8_t code, bool escaped) {
  afterTildes_ = false;
  if (escaped) buffer_.push_back('\\');
  writeCode(code);
  before_ = code;
  afterMarkupBracket_ = false;
}

// The held character, now that `next` follows it.
void InlineWriter::releaseHeld(int next) {
  if (held_ == NOTHING) return;
  const auto code = static_cast<std::uint8_t>(held_);
  held_ = NOTHING;
  if (code == '-') {
    // Three hyphens or more are a rule: each escaped, so that smart
    // punctuation makes no dashes of them. Two are left to typography.
    const bool rule = heldHyphens_ >= 3;
    for (std::size_t at = 0; at < heldHyphens_; ++at) putJudged(code, rule || heldEscaped_);
    heldEscaped_ = false;
    return;
  }
  putJudged(code, needsEscape(code, before_, next == NOTHING ? EDGE : next));
}

bool InlineWriter::needsEscape(std::uint8_t code, int before, int after) const {
  switch (ESCAPE_RULES[code]) {
    case EscapeRule::Always:
      return true;
    // Inside a span of the same delimiter any one would end it.
    case EscapeRule::Star:
      return (current_ & STARS) != 0 || !(isBlankSide(before) && isBlankSide(after));
    case EscapeRule::Tilde:
      return (current_ & (styles::STRIKEOUT | styles::SUBSCRIPT)) != 0 ||
             !(isBlankSide(before) && isBlankSide(after));
    case EscapeRule::Caret:
      return (current_ & styles::SUPERSCRIPT) != 0 || !(isBlankSide(before) && isBlankSide(after));
    case EscapeRule::Underscore:
      return underscoreFlanks(before, after);
    case EscapeRule::Dollar:
      return !isBlankSide(after) || (!isBlankSide(before) && !(after >= '0' && after <= '9'));
    case EscapeRule::Angle:
      return isAsciiLetter(after) || after == '/' || after == '!' || after == '?';
    case EscapeRule::Ampersand:
      return isAsciiLetter(after) || after == '#';
    // pandoc takes "@" and what follows for a citation, even a span's
    // delimiter ("@*x*").
    // GitHub's makes a mail address of "x@y".
    case EscapeRule::At:
      return (dialect_ == MarkdownDialect::Gfm || !isAlphanumeric(before)) && !isBlankSide(after);
    case EscapeRule::CloseBracket:
      return escapeBrackets_ || (current_ & styles::UNDERLINE) != 0 || after == '(' ||
             after == '[' || after == '{' || after == ':';
    // After a note's reference it would make a link of it.
    case EscapeRule::OpenParen:
      return before == ']' && afterMarkupBracket_;
    // GitHub's reader links "www." and "http:/", and makes ":smile" an emoji.
    case EscapeRule::LineStart:
      return dialect_ == MarkdownDialect::Gfm &&
             ((code == '.' && before == 'w') ||
              (code == ':' && (isAlphanumeric(after) || after == '/')));
    case EscapeRule::Hyphen:
    case EscapeRule::NoteTitle:
    case EscapeRule::Never:
      return false;
  }
  return false;
}

// Spans that end are closed before the blanks, spans that begin opened
// after them; a span inside one that ends is closed with it and opened
// again.
void InlineWriter::changeStyles(StyleSet wanted, int next) {
  if (wanted == current_) {
    writeBlanks();
    return;
  }
  std::size_t keep = 0;
  while (keep < openCount_ && (wanted & open_[keep]) != 0) ++keep;
  // pandoc ends a subscript at its first tilde: a strikeout opens outside
  // it, the subscript closed and opened again inside.
  const bool strikeOpens = (wanted & ~current_ & styles::STRIKEOUT) != 0;
  for (std::size_t at = 0; strikeOpens && at < keep; ++at) {
    if (open_[at] == styles::SUBSCRIPT) keep = at;
  }
  StyleSet closing = 0;
  for (std::size_t at = keep; at < openCount_; ++at) closing |= open_[at];
  // Stars that would close between punctuation and a letter close before
  // the punctuation.
  int moved = NOTHING;
  if ((closing & flanking()) != 0 && blanks_ == 0 && held_ != NOTHING && isPunctuation(held_) &&
      isAlphanumeric(next) && !isBlankSide(before_)) {
    moved = held_;
    held_ = NOTHING;
  }
  // Spans opened right before that punctuation, with nothing else in
  // them, are taken back instead of being closed empty.
  while (moved != NOTHING && openCount_ > keep && freshOpens_ > 0 &&
         freshOpenEnds_[freshOpens_ - 1] == buffer_.size()) {
    --freshOpens_;
    const StyleSet style = open_[--openCount_];
    buffer_.resize(buffer_.size() - openingOf(style).size());
    before_ = freshOpenBefore_[freshOpens_];
    current_ &= static_cast<StyleSet>(~style);
  }
  while (openCount_ > keep) close(open_[--openCount_]);
  if (moved != NOTHING) held_ = moved;
  current_ = 0;
  for (std::size_t at = 0; at < openCount_; ++at) current_ |= open_[at];
  writeBlanks();
  const bool underlineInside = underlineOpensInside(wanted);
  for (const StyleSet style : openingOrder()) {
    if (underlineInside && style == styles::UNDERLINE) continue;
    if ((wanted & style) != 0 && (current_ & style) == 0) open(style);
    if (underlineInside && style == styles::SUBSCRIPT) open(styles::UNDERLINE);
  }
}

// "[^" and "[~" would open a note or a citation's bracket: an underline
// that opens with a superscript or subscript opens inside it.
bool InlineWriter::underlineOpensInside(StyleSet wanted) const {
  if (dialect_ != MarkdownDialect::Pandoc) return false;
  const auto opening = static_cast<StyleSet>(wanted & ~current_);
  return (opening & styles::UNDERLINE) != 0 &&
         (opening & (styles::SUPERSCRIPT | styles::SUBSCRIPT)) != 0;
}

void InlineWriter::open(StyleSet style) {
  const int before = held_ != NOTHING ? held_ : before_;
  const std::size_t opens = held_ != NOTHING ? 0 : freshOpens_;
  writeMarkup(openingOf(style));
  freshOpens_ = opens;
  freshOpenBefore_[freshOpens_] = before;
  freshOpenEnds_[freshOpens_++] = buffer_.size();
  open_[openCount_++] = style;
  current_ |= style;
}

void InlineWriter::close(StyleSet style) {
  writeMarkup(closingOf(style));
  current_ &= static_cast<StyleSet>(~style);
}

// Tildes of two spans side by side would read as one run (three make a
// code fence): an empty comment parts them.
void InlineWriter::writeMarkup(std::string_view text) {
  releaseHeld(static_cast<std::uint8_t>(text.front()));
  if (afterTildes_ && text.front() == '~') writeText(TILDE_PARTING);
  writeText(text);
  before_ = static_cast<std::uint8_t>(text.back());
  afterTildes_ = text.back() == '~';
  afterMarkupBracket_ = text.back() == ']';
}

void InlineWriter::writeBlanks() {
  if (blanks_ == 0) return;
  releaseHeld(EDGE);
  const bool escaped = escapesBlanks();
  afterTildes_ = false;
  if (escaped) {
    for (; blanks_ > 0; --blanks_) writeText("\\ ");
  } else if (noBreak_) {
    for (; blanks_ > 0; --blanks_) writeText("\u00a0");
  } else {
    freshOpens_ = 0;
    buffer_.append(blanks_, ' ');
    blanks_ = 0;
  }
  noBreak_ = false;
  before_ = escaped ? ' ' : EDGE;
}

void InlineWriter::writeCode(std::uint8_t code) {
  freshOpens_ = 0;
  if (code < 128) {
    buffer_.push_back(static_cast<char>(code));
  } else {
    appendUtf8(buffer_, pcCharacter(code));
  }
  if (buffer_.size() >= FLUSH_AT) flush();
}

void InlineWriter::writeText(std::string_view text) {
  if (text.empty()) return;
  freshOpens_ = 0;
  buffer_.append(text);
  if (buffer_.size() >= FLUSH_AT) flush();
}

}  // namespace swapdoc
