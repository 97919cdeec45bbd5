#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "conversion/from_pandoc/line_filler.h"
#include "conversion/from_pandoc/paragraph_text.h"
#include "conversion/markdown/text_sink.h"

namespace swapdoc {

// How a WordStar document is written from a modern one.
struct WordStarLayout {
  static constexpr int DEFAULT_MARGIN = 65;
  int margin = DEFAULT_MARGIN;      // the right margin; `.rm` says so when not 65
  bool emphasisUnderlined = false;  // emphasis as ^S rather than ^Y
};

// What the document held that a WordStar 3/4 document cannot.
struct LostInWriting {
  std::uint64_t elements = 0;    // raw blocks, math, citations and the like
  std::uint64_t characters = 0;  // written as their nearest ASCII
};

// Writes a pandoc document, one block of its body at a time, as the
// WordStar 3/4 document an author would have typed: paragraphs filled at
// the margin with soft returns, the looks as print codes, headings by the
// ranks of their looks, lists, quotes and tables laid out with blanks,
// dot commands as dot lines. Notes wait in `notes` and are written under a
// line "Notes" after the text. Raises nlohmann::json's exceptions on a
// block that is not shaped as pandoc shapes them.
class WordStarDocumentWriter {
 public:
  WordStarDocumentWriter(TextSink& out, SpillStore& notes, const WordStarLayout& layout);

  void block(const nlohmann::json& block);
  // The notes, the end mark and the zero filler to a whole record.
  void finish();
  const LostInWriting& lost() const { return lost_; }

 private:
  struct Target {
    TextSink* sink;
    bool written = false;
    bool afterDotLine = false;
    bool afterPageBreak = false;  // a .pa, and nothing since
  };
  struct Place {
    int indent = 0;
    bool tight = false;  // no empty line between its blocks
  };

  void blocks(const nlohmann::json& list, const Place& place);
  void blockAt(const nlohmann::json& block, const Place& place);
  void paragraph(const nlohmann::json& inlines, const Place& place);
  void heading(int level, const nlohmann::json& inlines, const Place& place);
  void lineBlock(const nlohmann::json& lines, const Place& place);
  void codeBlock(const std::string& text, const Place& place);
  void rawBlock(const std::string& format, const std::string& text);
  void list(const nlohmann::json& items, const nlohmann::json* numbering, const Place& place);
  void definitions(const nlohmann::json& items, const Place& place);
  void table(const nlohmann::json& content, const Place& place);
  void rule(const Place& place);
  void dotLine(const std::string& line);
  void pageBreak();

  void inlines(const nlohmann::json& list, ParagraphText& text);
  void inlineAt(const nlohmann::json& element, ParagraphText& text);
  void span(PrintCode enhancement, const nlohmann::json& list, ParagraphText& text);
  void characters(const std::string& utf8, ParagraphText& text);
  void link(const nlohmann::json& content, ParagraphText& text);
  void note(const nlohmann::json& content, ParagraphText& text);
  void blocksAsText(const nlohmann::json& list, ParagraphText& text);

  void startBlock(const Place& place);
  void startDotLine();
  void write(std::string_view bytes);
  LineShape shapeAt(const Place& place);

  TextSink& out_;
  SpillStore& notes_;
  WordStarLayout layout_;
  Target main_;
  Target noteTarget_;
  Target* target_;
  std::uint64_t written_ = 0;  // bytes to `out_`
  int notesCount_ = 0;
  bool inNote_ = false;
  std::optional<bool> joinNext_;  // how the next block stands to the last, if not by its place
  std::string marker_;            // a list item's marker, for its first line
  LostInWriting lost_;
};

}  // namespace swapdoc
