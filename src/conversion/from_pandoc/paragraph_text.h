#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "conversion/from_pandoc/wordstar_characters.h"

namespace swapdoc {

// The print codes of a WordStar 3/4 document: each one toggles its look.
enum class PrintCode : std::uint8_t {
  Bold = 0x02,
  Italic = 0x19,
  Underline = 0x13,
  Strikeout = 0x18,
  Superscript = 0x14,
  Subscript = 0x16,
};

// A word, print codes included, and the columns its characters take; or
// what stands between two words.
struct TextPiece {
  enum class Kind { Word, Blank, HardReturn };
  Kind kind = Kind::Word;
  std::string bytes;
  int columns = 0;
};

// The text of one paragraph as pieces. Spans open and close as the
// document nests them; their print codes are placed next to the
// characters they cover, so that blanks and line ends stay outside them:
// a code that opens waits for the next character, one that closes goes
// right after the last. At a hard return every open span is closed and
// opened again on the next line, so that no print code runs over a hard
// line end.
class ParagraphText {
 public:
  void open(PrintCode enhancement);
  void close(PrintCode enhancement);
  void character(const WordStarCharacter& character);
  void blank();
  void hardReturn();
  // The pieces, every span closed, trailing blanks and hard returns left
  // out.
  std::vector<TextPiece> finish();
  bool empty() const;

 private:
  void closeUnwanted();
  void openWanted();
  void closeCode(PrintCode enhancement);
  void endWord();

  std::vector<PrintCode> wanted_;   // as the document nests them, none twice
  std::vector<int> depth_;          // how often each of wanted_ is nested
  std::vector<PrintCode> written_;  // open in the bytes so far, in order
  std::vector<TextPiece> pieces_;
  TextPiece word_;
};

}  // namespace swapdoc
