#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "conversion/document/block_layout.h"
#include "conversion/document/document_events.h"
#include "conversion/document/inline_writer.h"
#include "conversion/document/note_definition.h"
#include "conversion/document/text_sink.h"

namespace swapdoc {

struct MarkdownOptions {
  bool underlineSpan = false;  // underline as [text]{.underline}, not emphasis
  bool stripDots = false;      // dot-command lines dropped, not kept as comments
  bool headings = true;        // release 3/4's short emphasised or centred blocks
  bool comments = false;       // comments as pandoc's comment spans, not HTML comments
  MarkdownDialect dialect = MarkdownDialect::Pandoc;
};

// Writes the document its events describe as pandoc's Markdown (CommonMark
// where that has the same construct): lines joined by soft returns become
// one paragraph, a hard return before a line of text a hard line break,
// dot-command lines HTML comments (.pa a thematic break), enhancements
// spans, notes footnotes whose texts follow the document, comments HTML
// comments. It decides a line's end by the start of the next line alone,
// and puts the notes' texts into `notes` until the document has ended.
class MarkdownWriter : public LaidOutEvents {
 public:
  MarkdownWriter(TextSink& out, SpillStore& notes, MarkdownOptions options);

  void characters(std::span<const std::uint8_t> codes) override;
  void enhancement(Enhancement which) override;
  void softHyphen() override;
  void lineEnd(LineEnd kind) override;
  void noteStart(NoteKind kind) override;
  void noteEnd() override;
  void damagedSequence(std::uint64_t offset) override;
  void textEnd() override;
  void lineRole(LineRole role) override { role_ = role; }

  std::uint64_t damagedSequences() const { return damaged_; }
  std::uint64_t firstDamagedAt() const { return firstDamagedAt_; }

 private:
  // The text of one note, written as the definition `label` opens.
  MarkdownWriter(TextSink& out, MarkdownOptions options, std::string label);

  enum class Before : std::uint8_t { Nothing, HardReturn, SoftReturn };
  enum class DotLine : std::uint8_t { None, Undecided, Comment, Dropped, PageBreak };

  void character(std::uint8_t code);
  void blank(std::uint8_t code);
  void writeBlanks();
  void firstOfLine(std::uint8_t code);
  void startKeptLine();
  void startHeading(LineRole role);
  void startParagraph();
  void endParagraph();
  void startBlock();
  std::string_view blockPrefix() const;
  std::string_view noteIndent() const;
  bool pandoc() const { return options_.dialect == MarkdownDialect::Pandoc; }
  StyleSet styles() const;
  void startDotLine();
  void dotCharacter(std::uint8_t code);
  void decideDotLine();
  void endDotLine();
  void startComment(bool inLine);
  void commentCharacter(std::uint8_t code);
  void endComment();
  void endNoteText();

  TextSink& out_;
  InlineWriter inline_;
  SpillStore* notes_ = nullptr;  // none inside a note
  MarkdownOptions options_;
  std::string label_;  // a note's "[^n]: "; empty for the document

  std::array<bool, ENHANCEMENT_KINDS> toggled_{};
  std::array<bool, ENHANCEMENT_KINDS> toggledAtLineStart_{};
  bool inParagraph_ = false;
  bool atLineStart_ = true;
  Before before_ = Before::Nothing;
  std::size_t leadingBlanks_ = 0;
  std::size_t pendingBlanks_ = 0;
  // Kept lines count columns, for their blanks and TABs.
  LineRole role_ = LineRole::Running;
  bool keptLines_ = false;  // the paragraph is a block of kept lines
  // The paragraph is a heading whose level these enhancements make.
  bool headingBold_ = false;
  bool headingUnderlined_ = false;
  std::size_t column_ = 0;
  std::size_t leadingColumns_ = 0;
  std::size_t pendingColumns_ = 0;
  bool pendingTab_ = false;
  bool softHyphenPending_ = false;
  bool joinWithoutBlank_ = false;
  std::uint8_t lastCode_ = 0;  // the last character written
  std::size_t blocks_ = 0;

  DotLine dotLine_ = DotLine::None;
  bool pageBreakAfterComment_ = false;  // a kept .pa: its rule follows the comment
  std::string dotStart_;
  std::string dotText_;                // the dot line's first characters
  std::vector<std::size_t> tabStops_;  // of the last .tb, as columns from 0
  bool inComment_ = false;
  bool commentInLine_ = false;
  bool commentAfterDash_ = false;
  bool skippingNote_ = false;
  std::unique_ptr<MarkdownWriter> note_;
  NoteDefinition noteText_;
  std::size_t noteLabelLength_ = 0;
  bool commentSpan_ = false;  // the note being written is a comment's span
  std::uint64_t commentsWritten_ = 0;
  std::uint64_t notesWritten_ = 0;

  std::uint64_t damaged_ = 0;
  std::uint64_t firstDamagedAt_ = 0;
};

}  // namespace swapdoc
