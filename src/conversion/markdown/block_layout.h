#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "conversion/markdown/document_events.h"

namespace swapdoc {

// What a line of text is in the Markdown, as a block of lines decides it.
enum class LineRole : std::uint8_t {
  Running,  // a line of a paragraph: joined, broken or indented as the returns say
  Kept,     // one of several hard-returned lines kept as lines, with their blanks
  Heading1,
  Heading2,
  Heading3,        // underlined
  HeadingCentred,  // centred: of the third level, its spans kept
};

// Where a block's lines go, each told its role before its first event.
class LaidOutEvents : public DocumentEvents {
 public:
  virtual void lineRole(LineRole role) = 0;
};

struct LayoutOptions {
  bool headings = true;   // short emphasised or centred blocks of release 3/4
  bool comments = false;  // a comment is text of its line, as a span
};

// Holds the events of a block of text lines (lines with no empty line or
// dot line between them) until the block shows what its lines are, then
// hands them on with their roles:
// - in a block of hard-returned lines only, two or more in a row are kept
//   as lines; a block that holds a paragraph joined by soft returns is
//   running text, its other lines line breaks and indents as ever;
// - in a WordStar 3/4 document a block of one short line (at most 72
//   characters, no closing full stop, no note) that is wholly bold,
//   underlined, or centred is a heading, ranked bold and underlined 1,
//   bold 2, underlined or centred 3.
// Characters overprinted within a held line are composed: a letter and an
// accent into the letter that has it, a character and "_" into the
// character underlined; any other pair stays as it is, both in order.
// It holds at most HELD_LINES lines, HELD_BYTES of characters or
// HELD_EVENTS events (and one line however long, up to that); a longer
// block is handed on in parts, its lines kept where those held so far
// were, and a longer line goes on as it comes.
class BlockLayout : public DocumentEvents {
 public:
  BlockLayout(LaidOutEvents& out, LayoutOptions options) : out_(out), options_(options) {}

  void format(DocumentFormat format) override { out_.format(format_ = format); }
  void characters(std::span<const std::uint8_t> codes) override;
  void enhancement(Enhancement which) override;
  void softHyphen() override;
  void backspace() override;
  void lineEnd(LineEnd kind) override;
  void noteStart(NoteKind kind) override;
  void noteEnd() override;
  void damagedSequence(std::uint64_t offset) override;
  void textEnd() override;

  static constexpr std::size_t HELD_LINES = 256;
  static constexpr std::size_t HELD_BYTES = 1 << 16;
  static constexpr std::size_t HELD_EVENTS = 1 << 14;

 private:
  enum class Kind : std::uint8_t {
    Characters,
    Enhancement,
    SoftHyphen,
    Backspace,
    LineEnd,
    NoteStart,
    NoteEnd,
    Damaged
  };
  struct Event {
    Kind kind;
    std::uint8_t value;
    std::uint32_t at;      // of its characters in bytes_
    std::uint32_t length;  // or the low half of a damaged offset
    std::uint32_t high;
  };
  enum class LineKind : std::uint8_t { Empty, Dot, Text };
  struct Line {
    std::size_t end = 0;  // one past its last event
    LineKind kind = LineKind::Empty;
    bool soft = false;
    std::size_t leading = 0;  // columns of blanks before its first character
    std::size_t length = 0;   // from its first character to its last
    std::uint8_t last = 0;    // its last character
    bool allBold = true;
    bool allUnderlined = true;
    bool barred = false;       // holds what a heading may not: a note, a hash
    bool overprinted = false;  // holds a backspace
    LineRole role = LineRole::Running;
  };

  void hold(Kind kind, std::uint8_t value, std::span<const std::uint8_t> codes = {});
  void passLine();
  void see(std::span<const std::uint8_t> codes);
  void see(std::uint8_t code);
  void endLine(bool soft, bool ended);
  void endBlock();
  void decide(std::size_t lines, bool blockGoesOn);
  void takeDotLine();
  void replayHeld();
  void replay(std::size_t from, std::size_t to);
  std::vector<Event> composed(std::size_t from, std::size_t to);
  void passOn(const Event& event);
  bool overfull() const;

  LaidOutEvents& out_;
  LayoutOptions options_;
  DocumentFormat format_ = DocumentFormat::WordStar3To4;

  std::vector<Event> events_;
  std::vector<std::uint8_t> bytes_;
  std::vector<Line> lines_;  // the held lines, the one being read last
  // A block's paragraphs: lines up to a hard return.
  struct Unit {
    std::size_t first;
    std::size_t count;
    bool single;
  };
  std::vector<Unit> units_;
  bool passing_ = false;  // the line being read goes on unheld

  Line current_;
  bool bold_ = false;
  bool doubleStrike_ = false;
  bool underlined_ = false;
  bool boldAtLineStart_ = false;
  bool doubleStrikeAtLineStart_ = false;
  bool underlinedAtLineStart_ = false;
  bool atLineStart_ = true;
  std::size_t blanks_ = 0;  // columns of blanks since the last character
  int noteDepth_ = 0;
  std::vector<std::uint8_t> dotLine_;

  // A block handed on in parts: what its first part decided.
  bool blockGoesOn_ = false;
  bool runningText_ = false;
  bool lastUnitSingle_ = false;

  bool centring_ = false;  // .oc on
  std::size_t leftMargin_ = 1;
  std::size_t rightMargin_ = 65;
};

}  // namespace swapdoc
