#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "conversion/document/line_start.h"
#include "conversion/document/markdown_escapes.h"
#include "conversion/document/text_sink.h"

namespace swapdoc {

// The Markdown spans an enhancement becomes, as bits of a set.
namespace styles {
constexpr std::uint8_t STRONG = 1;
constexpr std::uint8_t EMPHASIS = 2;
constexpr std::uint8_t UNDERLINE = 4;  // a bracketed span, when asked for
constexpr std::uint8_t STRIKEOUT = 8;
constexpr std::uint8_t SUPERSCRIPT = 16;
constexpr std::uint8_t SUBSCRIPT = 32;
constexpr std::size_t COUNT = 6;
}  // namespace styles
using StyleSet = std::uint8_t;

// The Markdown written: pandoc's own, GitHub's, or CommonMark alone, whose
// spans beyond emphasis and strong are raw HTML tags.
enum class MarkdownDialect : std::uint8_t { Pandoc, Gfm, CommonMark };

// Writes the inline text of Markdown lines: characters in their styles,
// with the delimiters of the spans around them and a backslash before each
// character that pandoc's Markdown or a CommonMark reader would otherwise
// read as markup there, judged by its neighbours and, at a line's start,
// by the line's first characters. Blanks never stand just inside a
// delimiter: they are moved out of the span. Holds at most a line's first
// characters and one character back.
class InlineWriter {
 public:
  explicit InlineWriter(TextSink& out, MarkdownDialect dialect = MarkdownDialect::Pandoc)
      : out_(out), dialect_(dialect) {}

  // A new line, after `prefix` (an indent, a note's label).
  void startLine(std::string_view prefix, bool followsText, bool firstOfDocument);
  // Blanks to stand before the next character; no-break spaces, which no
  // reader folds, when `noBreak`.
  void blanks(std::size_t count, bool noBreak = false) {
    noBreak_ = (blanks_ > 0 && noBreak_) || noBreak;
    blanks_ += count;
  }
  void character(std::uint8_t code, StyleSet wanted);
  // Characters none of which is ever escaped (isPlain), in one style.
  void plainRun(std::span<const std::uint8_t> codes, StyleSet wanted);
  // Whether a character needs no backslash wherever it stands, and none
  // beside it depends on it.
  bool isPlain(std::uint8_t code) const {
    return dialect_ == MarkdownDialect::Gfm ? GFM_PLAIN_CODES[code] : PLAIN_CODES[code];
  }
  // Text that is markup of its own (a note's reference, a comment), after
  // the blanks and outside every span but the open ones.
  void raw(std::string_view text);
  // The line's end: every span closed, then a hard line break or nothing.
  void endLine(bool hardBreak);
  // Text between lines: blank lines, whole blocks.
  void writeBetweenLines(std::string_view text) { writeText(text); }
  // The output so far handed to the sink.
  void flush();
  // Every "]" escaped: the text stands inside a span's brackets.
  void escapeBrackets() { escapeBrackets_ = true; }

 private:
  static constexpr int NOTHING = -1;
  // The neighbour of a character: a blank or the line's edge, or itself.
  static constexpr int EDGE = 0;

  std::array<StyleSet, styles::COUNT> openingOrder() const;
  StyleSet flanking() const;
  std::string_view openingOf(StyleSet style) const;
  std::string_view closingOf(StyleSet style) const;
  // Blanks inside a superscript or subscript need a backslash: pandoc's
  // spans take no plain ones.
  bool escapesBlanks() const {
    return dialect_ == MarkdownDialect::Pandoc &&
           (current_ & (styles::SUPERSCRIPT | styles::SUBSCRIPT)) != 0;
  }
  // The span of `wanted` that opens first.
  StyleSet firstOpened(StyleSet wanted) const;
  bool underlineOpensInside(StyleSet wanted) const;
  void put(std::uint8_t code);
  void putJudged(std::uint8_t code, bool escaped);
  void decidePrefix(int next, bool lineEnds);
  void releaseHeld(int next);
  bool needsEscape(std::uint8_t code, int before, int after) const;
  // `next` is what follows: a character, or EDGE for a blank or the end.
  void changeStyles(StyleSet wanted, int next);
  void open(StyleSet style);
  void close(StyleSet style);
  void writeMarkup(std::string_view text);
  void writeBlanks();
  void writeCode(std::uint8_t code);
  void writeText(std::string_view text);

  TextSink& out_;
  MarkdownDialect dialect_;
  std::string buffer_;
  // The line's first characters, until they are judged.
  std::string prefix_;
  bool judging_ = false;
  LineStartContext context_;
  std::size_t blanks_ = 0;
  bool noBreak_ = false;
  bool escapeBrackets_ = false;
  // The last character, written once the next one shows whether it needs
  // its backslash.
  int held_ = NOTHING;
  // A hyphen held stands for a run of them, whose length decides their
  // escape; the line's start may have asked for the first one's.
  std::size_t heldHyphens_ = 0;
  bool heldEscaped_ = false;
  int before_ = EDGE;  // what was written before the held character
  std::array<StyleSet, styles::COUNT> open_{};
  std::size_t openCount_ = 0;
  StyleSet current_ = 0;
  bool afterTildes_ = false;
  bool afterMarkupBracket_ = false;  // the last thing written closes a note's reference
  // The spans opened since anything else was written: where their
  // delimiters end in the buffer, and what stood before them.
  std::array<std::size_t, styles::COUNT> freshOpenEnds_{};
  std::array<int, styles::COUNT> freshOpenBefore_{};
  std::size_t freshOpens_ = 0;  // the last thing written is a delimiter of tildes
};

}  // namespace swapdoc
