#include "conversion/document/markdown_writer.h"

#include <algorithm>
#include <vector>

#include "services/text/ascii.h"
#include "services/text/byte_values.h"
#include "services/text/pc_characters.h"

namespace swapdoc {

namespace {

// Two blanks or a TAB in front make a line indented, as for to-ws.
constexpr std::size_t INDENT = 2;
constexpr std::string_view NOTE_INDENT = "    ";
constexpr std::string_view COMMENT_LABEL = "[^c]: ";
constexpr std::string_view PAGE_BREAK = "* * *\n";
constexpr std::string_view HYPHEN = "\u2010";
constexpr std::string_view KEPT_LINE = "| ";
constexpr std::string_view LIST_INDENT = "            ";
constexpr std::size_t TAB_STOP = 8;
constexpr std::size_t DOT_TEXT_READ = 128;
constexpr std::uint8_t PC_NO_BREAK_SPACE = 255;

bool isBlank(std::uint8_t code) {
  return code == BLANK || code == TAB;
}

std::size_t index(Enhancement enhancement) {
  return static_cast<std::size_t>(enhancement);
}

// The stops a .tb line sets: its numbers, columns counted from 1 (a "#"
// before one marks a decimal stop), as columns counted from 0.
std::vector<std::size_t> tabStopsOf(std::string_view text) {
  constexpr std::size_t MOST_STOPS = 32;
  constexpr std::size_t WIDEST = 255;
  std::vector<std::size_t> stops;
  std::size_t number = 0;
  bool inNumber = false;
  for (const char c : std::string(text) + " ") {
    if (c >= '0' && c <= '9') {
      number = std::min(WIDEST, number * 10 + static_cast<std::size_t>(c - '0'));
      inNumber = true;
      continue;
    }
    if (inNumber && number > 0 && stops.size() < MOST_STOPS) stops.push_back(number - 1);
    number = 0;
    inNumber = false;
  }
  std::sort(stops.begin(), stops.end());
  return stops;
}

// A comment's Markdown, written as a note's after COMMENT_LABEL, as the
// inline text of a span: its paragraphs parted by a hard line break.
std::string spanText(std::string text) {
  for (const std::string_view label :
       {COMMENT_LABEL, COMMENT_LABEL.substr(0, COMMENT_LABEL.size() - 1)}) {
    if (text.starts_with(label)) {
      text.erase(0, label.size());
      break;
    }
  }
  while (!text.empty() && text.back() == '\n') text.pop_back();
  const auto replaceAll = [&](std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  };
  replaceAll(std::string("\n\n") + std::string(NOTE_INDENT), "\\\n");
  replaceAll(std::string("\n") + std::string(NOTE_INDENT), "\n");
  return text;
}

}  // namespace

MarkdownWriter::MarkdownWriter(TextSink& out, SpillStore& notes, MarkdownOptions options)
    : out_(out), inline_(out, options.dialect), notes_(&notes), options_(options) {}

MarkdownWriter::MarkdownWriter(TextSink& out, MarkdownOptions options, std::string label)
    : out_(out), inline_(out, options.dialect), options_(options), label_(std::move(label)) {}

void MarkdownWriter::characters(std::span<const std::uint8_t> codes) {
  if (skippingNote_) return;
  if (note_) {
    note_->characters(codes);
    return;
  }
  std::size_t at = 0;
  const std::size_t size = codes.size();
  while (at < size) {
    // A run of plain characters in the middle of a line goes at once.
    // A lone blank between two of them goes with them: nothing moves it.
    std::size_t end = at;
    if (!atLineStart_ && !inComment_ && dotLine_ == DotLine::None) {
      while (end < size) {
        if (inline_.isPlain(codes[end])) {
          ++end;
        } else if (codes[end] == BLANK && end > at && end + 1 < size &&
                   inline_.isPlain(codes[end - 1]) && inline_.isPlain(codes[end + 1])) {
          end += 2;
        } else {
          break;
        }
      }
    }
    if (end - at < 2) {
      character(codes[at++]);
      continue;
    }
    softHyphenPending_ = false;
    writeBlanks();
    inline_.plainRun(codes.subspan(at, end - at), styles());
    lastCode_ = codes[end - 1];
    column_ += end - at;
    at = end;
  }
}

void MarkdownWriter::character(std::uint8_t code) {
  if (inComment_) {
    commentCharacter(code);
    return;
  }
  if (dotLine_ != DotLine::None) {
    dotCharacter(code);
    return;
  }
  if (isBlank(code)) {
    blank(code);
    return;
  }
  if (atLineStart_) {
    firstOfLine(code);
    if (dotLine_ != DotLine::None) return;
  }
  softHyphenPending_ = false;
  writeBlanks();
  inline_.character(code, styles());
  lastCode_ = code;
  ++column_;
}

// A TAB goes to the next stop the document's .tb sets, or of every 8
// columns, as the kept lines show it.
void MarkdownWriter::blank(std::uint8_t code) {
  const auto afterTab = [&](std::size_t column) {
    for (const std::size_t stop : tabStops_) {
      if (stop > column) return stop;
    }
    return (column / TAB_STOP + 1) * TAB_STOP;
  };
  if (atLineStart_) {
    leadingBlanks_ += code == TAB ? INDENT : 1;
    leadingColumns_ = code == TAB ? afterTab(leadingColumns_) : leadingColumns_ + 1;
    return;
  }
  ++pendingBlanks_;
  pendingColumns_ =
      code == TAB ? afterTab(column_ + pendingColumns_) - column_ : pendingColumns_ + 1;
  pendingTab_ = pendingTab_ || code == TAB;
}

// In kept lines two blanks or more, and a TAB, keep their columns as
// no-break spaces, which no reader folds; elsewhere blanks are one space.
void MarkdownWriter::writeBlanks() {
  if (keptLines_ && (pendingColumns_ >= 2 || pendingTab_)) {
    inline_.blanks(pendingColumns_, true);
  } else {
    inline_.blanks(pendingBlanks_);
  }
  column_ += pendingColumns_;
  pendingBlanks_ = 0;
  pendingColumns_ = 0;
  pendingTab_ = false;
}

// The first character of a line decides how the line before it ended: a
// hard return before an indented line ends its paragraph, before any
// other a hard line break; after a soft return the line goes on the
// paragraph, its blanks only layout. A period in the first column makes a
// dot-command line.
void MarkdownWriter::firstOfLine(std::uint8_t code) {
  atLineStart_ = false;
  if (code == DOT && leadingBlanks_ == 0) {
    startDotLine();
    return;
  }
  column_ = leadingColumns_;
  if (role_ == LineRole::Kept) {
    startKeptLine();
    return;
  }
  // A block of kept lines stands apart from what follows it.
  if (keptLines_) {
    endParagraph();
    before_ = Before::Nothing;
  }
  if (role_ != LineRole::Running && before_ == Before::Nothing) {
    if (inParagraph_) endParagraph();
    startHeading(role_);
    leadingBlanks_ = 0;
    return;
  }
  switch (before_) {
    case Before::Nothing:
      startParagraph();
      break;
    case Before::HardReturn:
      if (leadingBlanks_ >= INDENT) {
        endParagraph();
        startParagraph();
      } else {
        inline_.endLine(true);
        inline_.startLine(label_.empty() ? "" : noteIndent(), true, false);
      }
      break;
    case Before::SoftReturn:
      pendingBlanks_ = joinWithoutBlank_ ? 0 : 1;
      break;
  }
  leadingBlanks_ = 0;
}

void MarkdownWriter::enhancement(Enhancement which) {
  if (skippingNote_) return;
  if (note_) {
    note_->enhancement(which);
    return;
  }
  // A dot line's codes are its own; a comment shows none.
  if (dotLine_ != DotLine::None || inComment_) return;
  toggled_[index(which)] = !toggled_[index(which)];
}

void MarkdownWriter::softHyphen() {
  if (skippingNote_) return;
  if (note_) {
    note_->softHyphen();
    return;
  }
  if (dotLine_ == DotLine::None && !inComment_ && !atLineStart_) softHyphenPending_ = true;
}

void MarkdownWriter::lineEnd(LineEnd kind) {
  if (skippingNote_) return;
  if (note_) {
    note_->lineEnd(kind);
    return;
  }
  if (inComment_) {
    commentCharacter(BLANK);
    return;
  }
  if (dotLine_ != DotLine::None) {
    endDotLine();
    return;
  }
  const bool lineHadText = !atLineStart_;
  const bool endsInHyphen = pendingBlanks_ == 0 && lastCode_ == '-';
  atLineStart_ = true;
  leadingBlanks_ = 0;
  pendingBlanks_ = 0;
  leadingColumns_ = 0;
  pendingColumns_ = 0;
  pendingTab_ = false;
  role_ = LineRole::Running;
  toggledAtLineStart_ = toggled_;
  // An empty line that ends softly is the spacing WordStar puts under
  // every line of a double- or triple-spaced text: the line above goes on
  // as if it were not there.
  if (!lineHadText && kind == LineEnd::Soft) return;
  if (!lineHadText) {
    // An empty line ends the paragraph above it.
    if (inParagraph_) endParagraph();
    before_ = Before::Nothing;
    softHyphenPending_ = false;
    return;
  }
  before_ = kind == LineEnd::Soft ? Before::SoftReturn : Before::HardReturn;
  // A soft hyphen is kept only where the line breaks at it, softly; a word
  // broken at its own hyphen ("LA-" and "160") is whole again.
  joinWithoutBlank_ = kind == LineEnd::Soft && (softHyphenPending_ || endsInHyphen);
  softHyphenPending_ = false;
}

void MarkdownWriter::noteStart(NoteKind kind) {
  if (note_ || skippingNote_) return;
  if (dotLine_ != DotLine::None || notes_ == nullptr) {
    skippingNote_ = true;
    return;
  }
  // Comment spans are pandoc's alone.
  if (kind == NoteKind::Comment && !(options_.comments && pandoc())) {
    startComment(inParagraph_);
    return;
  }
  if (!inParagraph_) {
    firstOfLine('[');
  } else if (!atLineStart_) {
    writeBlanks();
    softHyphenPending_ = false;
  }
  if (kind == NoteKind::Comment) {
    // Its text goes inside the brackets of a comment span.
    commentSpan_ = true;
    note_ = std::unique_ptr<MarkdownWriter>(
        new MarkdownWriter(noteText_, options_, std::string(COMMENT_LABEL)));
    note_->inline_.escapeBrackets();
    return;
  }
  const std::string number = std::to_string(++notesWritten_);
  // CommonMark has no notes: a superscript number refers to the item of a
  // numbered list after the text.
  const bool listed = options_.dialect == MarkdownDialect::CommonMark;
  const std::string reference = listed ? "<sup>" + number + "</sup>" : "[^" + number + "]";
  const std::string label = listed ? number + ". " : reference + ": ";
  inline_.raw(reference);
  if (notesWritten_ > 1) notes_->write("\n");
  noteLabelLength_ = label.size();
  note_ = std::unique_ptr<MarkdownWriter>(new MarkdownWriter(noteText_, options_, label));
}

void MarkdownWriter::noteEnd() {
  if (skippingNote_) {
    skippingNote_ = false;
    return;
  }
  if (inComment_) {
    endComment();
    return;
  }
  if (!note_) return;
  note_->endNoteText();
  note_.reset();
  if (commentSpan_) {
    commentSpan_ = false;
    const std::string id = std::to_string(++commentsWritten_);
    inline_.raw("[" + spanText(noteText_.take()) + "]{.comment-start id=\"" + id +
                "\" author=\"\"}[]{.comment-end id=\"" + id + "\"}");
    return;
  }
  // GitHub's and CommonMark's readers take the label for a note's or a
  // list item's, never a link reference definition's.
  noteText_.writeInto(*notes_, noteLabelLength_, pandoc());
}

void MarkdownWriter::damagedSequence(std::uint64_t offset) {
  if (damaged_++ == 0) firstDamagedAt_ = offset;
}

void MarkdownWriter::textEnd() {
  if (note_) noteEnd();
  if (inComment_) endComment();
  if (dotLine_ != DotLine::None) endDotLine();
  if (inParagraph_) endParagraph();
  if (notesWritten_ > 0) {
    if (blocks_ > 0) inline_.writeBetweenLines("\n");
    inline_.flush();
    notes_->copyInto(out_);
  }
  inline_.flush();
}

void MarkdownWriter::endNoteText() {
  if (inComment_) endComment();
  if (dotLine_ != DotLine::None) endDotLine();
  if (inParagraph_) endParagraph();
  if (blocks_ == 0) {
    inline_.writeBetweenLines(std::string_view(label_).substr(0, label_.size() - 1));
    inline_.writeBetweenLines("\n");
  }
  inline_.flush();
}

void MarkdownWriter::startParagraph() {
  const bool firstOfDocument = blocks_ == 0 && label_.empty();
  startBlock();
  inline_.startLine(blockPrefix(), false, firstOfDocument);
  inParagraph_ = true;
}

// A note's first block follows its label, the others are indented under it.
std::string_view MarkdownWriter::blockPrefix() const {
  if (label_.empty()) return "";
  return blocks_ == 0 ? std::string_view(label_) : noteIndent();
}

// A list item's blocks stand under its text, however wide its number.
std::string_view MarkdownWriter::noteIndent() const {
  if (options_.dialect != MarkdownDialect::CommonMark) return NOTE_INDENT;
  return std::string_view(LIST_INDENT).substr(0, std::min(label_.size(), LIST_INDENT.size()));
}

void MarkdownWriter::endParagraph() {
  inline_.endLine(false);
  inParagraph_ = false;
  keptLines_ = false;
  headingBold_ = false;
  headingUnderlined_ = false;
  ++blocks_;
}

// A line block of pandoc's: each line after "| ", its leading blanks kept
// as no-break spaces outside every span. Other readers have none: the
// lines are a paragraph's, parted by hard line breaks.
void MarkdownWriter::startKeptLine() {
  const std::string_view prefix = pandoc() ? KEPT_LINE : "";
  if (keptLines_) {
    inline_.endLine(!pandoc());
    inline_.startLine(prefix, true, false);
  } else {
    if (inParagraph_) endParagraph();
    const bool firstOfDocument = blocks_ == 0 && !pandoc();
    startBlock();
    inline_.startLine(prefix, false, firstOfDocument);
    inParagraph_ = true;
    keptLines_ = true;
  }
  for (std::size_t count = 0; count < leadingColumns_; ++count) {
    inline_.character(PC_NO_BREAK_SPACE, 0);
  }
  leadingBlanks_ = 0;
}

// An ATX heading; the enhancements that made it are its level, not spans.
void MarkdownWriter::startHeading(LineRole role) {
  const std::size_t level = role == LineRole::Heading1 ? 1 : role == LineRole::Heading2 ? 2 : 3;
  startBlock();
  inline_.startLine(std::string(level, '#') + " ", false, false);
  inParagraph_ = true;
  headingBold_ = role == LineRole::Heading1 || role == LineRole::Heading2;
  headingUnderlined_ = role == LineRole::Heading1 || role == LineRole::Heading3;
}

// Blocks stand apart by an empty line.
void MarkdownWriter::startBlock() {
  if (blocks_ > 0) inline_.writeBetweenLines("\n");
}

StyleSet MarkdownWriter::styles() const {
  const auto on = [&](Enhancement enhancement) { return toggled_[index(enhancement)]; };
  StyleSet set = 0;
  if (!headingBold_ && (on(Enhancement::Bold) || on(Enhancement::DoubleStrike))) {
    set |= styles::STRONG;
  }
  const bool underline = !headingUnderlined_ && on(Enhancement::Underline);
  if (on(Enhancement::Italics) || (underline && !options_.underlineSpan)) {
    set |= styles::EMPHASIS;
  }
  if (underline && options_.underlineSpan) set |= styles::UNDERLINE;
  if (on(Enhancement::Strikeout)) set |= styles::STRIKEOUT;
  if (on(Enhancement::Superscript)) set |= styles::SUPERSCRIPT;
  if (on(Enhancement::Subscript)) set |= styles::SUBSCRIPT;
  return set;
}

// A dot-command line stands by itself: the paragraph above it ends, and
// the codes that came before its period are its own.
void MarkdownWriter::startDotLine() {
  if (inParagraph_) endParagraph();
  before_ = Before::Nothing;
  toggled_ = toggledAtLineStart_;
  dotLine_ = DotLine::Undecided;
  dotStart_ = ".";
  dotText_ = ".";
}

void MarkdownWriter::dotCharacter(std::uint8_t code) {
  if (dotText_.size() < DOT_TEXT_READ) dotText_.push_back(static_cast<char>(code));
  if (dotLine_ == DotLine::Undecided) {
    dotStart_.push_back(static_cast<char>(code));
    if (dotStart_.size() == 3) decideDotLine();
    return;
  }
  if (dotLine_ == DotLine::Comment) commentCharacter(code);
}

void MarkdownWriter::decideDotLine() {
  // A note has no pages: its .pa is a comment as other dot lines are.
  const bool pageBreak = label_.empty() && dotStart_.size() == 3 &&
                         lowerCase(dotStart_[1]) == 'p' && lowerCase(dotStart_[2]) == 'a';
  // Kept, a .pa is a comment as the other dot lines are, and the page break's
  // rule follows it: the comment gives `to-ws --from` back the line as it was.
  if (pageBreak && options_.stripDots) {
    dotLine_ = DotLine::PageBreak;
    return;
  }
  pageBreakAfterComment_ = pageBreak;
  if (options_.stripDots) {
    dotLine_ = DotLine::Dropped;
    return;
  }
  startBlock();
  inline_.writeBetweenLines(blockPrefix());
  inline_.writeBetweenLines("<!-- ");
  dotLine_ = DotLine::Comment;
  commentAfterDash_ = false;
  for (const char c : dotStart_) commentCharacter(static_cast<std::uint8_t>(c));
}

void MarkdownWriter::endDotLine() {
  if (dotLine_ == DotLine::Undecided) decideDotLine();
  if (dotText_.size() >= 3 && lowerCase(dotText_[1]) == 't' && lowerCase(dotText_[2]) == 'b') {
    tabStops_ = tabStopsOf(std::string_view(dotText_).substr(3));
  }
  if (dotLine_ == DotLine::PageBreak) {
    startBlock();
    inline_.writeBetweenLines(blockPrefix());
    inline_.writeBetweenLines(PAGE_BREAK);
    ++blocks_;
  } else if (dotLine_ == DotLine::Comment) {
    inline_.writeBetweenLines(" -->\n");
    ++blocks_;
    if (pageBreakAfterComment_) {
      startBlock();
      inline_.writeBetweenLines(blockPrefix());
      inline_.writeBetweenLines(PAGE_BREAK);
      ++blocks_;
    }
  }
  pageBreakAfterComment_ = false;
  dotLine_ = DotLine::None;
  atLineStart_ = true;
  before_ = Before::Nothing;
  toggledAtLineStart_ = toggled_;
}

// A comment in a paragraph stays in its line; anywhere else it is a block.
void MarkdownWriter::startComment(bool inLine) {
  inComment_ = true;
  commentInLine_ = inLine;
  commentAfterDash_ = false;
  if (inLine) {
    if (!atLineStart_) writeBlanks();
    inline_.raw("<!-- ");
    return;
  }
  startBlock();
  inline_.writeBetweenLines("<!-- ");
}

// No "--" inside a comment, which would end it: the dash after a dash is
// written as the Unicode hyphen, which looks the same.
void MarkdownWriter::commentCharacter(std::uint8_t code) {
  const bool dashAgain = code == '-' && commentAfterDash_;
  commentAfterDash_ = code == '-' && !dashAgain;
  if (dashAgain) {
    inline_.writeBetweenLines(HYPHEN);
    return;
  }
  if (code == TAB) code = BLANK;
  std::string utf8;
  appendUtf8(utf8, pcCharacter(code));
  inline_.writeBetweenLines(utf8);
}

void MarkdownWriter::endComment() {
  inComment_ = false;
  if (commentInLine_) {
    inline_.raw(" -->");
    return;
  }
  inline_.writeBetweenLines(" -->\n");
  ++blocks_;
}

}  // namespace swapdoc
