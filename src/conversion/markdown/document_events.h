#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "conversion/document_format.h"

namespace swapdoc {

// The print enhancements a WordStar document toggles with a control code.
enum class Enhancement : std::uint8_t {
  Bold,          // 02h
  DoubleStrike,  // 04h
  Underline,     // 13h
  Superscript,   // 14h
  Subscript,     // 16h
  Strikeout,     // 18h
  Italics,       // 19h
};
constexpr std::size_t ENHANCEMENT_KINDS = 7;

// The enhancement a control code (its high bit removed) toggles, if any.
std::optional<Enhancement> enhancementOfCode(std::uint8_t code);
// "bold", "double strike" and so on, as `info` names them.
std::string_view enhancementName(Enhancement enhancement);

enum class LineEnd : std::uint8_t { Hard, Soft };

// The kinds of author text a WordStar 5 to 7 sequence holds.
enum class NoteKind : std::uint8_t { Footnote, Endnote, Annotation, Comment };

// What a WordStar document is made of, in the order it comes, as the
// reader finds it: the reading of `to-dos` without its line finishing.
class DocumentEvents {
 public:
  virtual ~DocumentEvents() = default;
  // The release the document is, known before any of its text.
  virtual void format(DocumentFormat /*format*/) {}
  // Characters of the text as PC codes: TAB, 32 to 126, and 128 to 255
  // (only a WordStar 5 to 7 document has those). A soft space is a blank.
  virtual void characters(std::span<const std::uint8_t> codes) = 0;
  // The control code that turns an enhancement on, or off again.
  virtual void enhancement(Enhancement which) = 0;
  virtual void softHyphen() = 0;
  // A backspace (08h): the characters on either side of it print over
  // each other. Nothing by default, which leaves both in order.
  virtual void backspace() {}
  virtual void lineEnd(LineEnd kind) = 0;
  // The text of a note, between these two; notes do not nest.
  virtual void noteStart(NoteKind kind) = 0;
  virtual void noteEnd() = 0;
  // A 1Dh at this offset of the file opened no whole sequence, and was
  // dropped; the bytes after it are read as text.
  virtual void damagedSequence(std::uint64_t offset) = 0;
  // The text has ended: an end mark or the end of the file.
  virtual void textEnd() = 0;
};

}  // namespace swapdoc
