#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "conversion/conversion_context.h"
#include "conversion/document_format.h"
#include "conversion/line_finisher.h"
#include "conversion/sequence_frame.h"

namespace swapdoc {

// Where the reading of a WordStar 5 to 7 document stands between two bytes,
// which may lie in two records.
struct WordStar5Reading {
  enum class Within : std::uint8_t { Text, LeadIn, Code, Sequence, Damaged };
  Within within = Within::Text;
  std::uint8_t code = 0;        // the byte after a lead-in
  std::uint32_t unskipped = 0;  // the bytes of a sequence still to skip
  std::uint64_t until = 0;      // where what is left of a damaged one ends in the file
};

// The symmetrical sequences of a document that were not whole, and were read
// on as text: how many, and where the first began in the file (counted from
// 0). A header that is not whole counts as one at 0.
struct DamagedSequences {
  std::uint64_t count = 0;
  std::uint64_t first = 0;
};

// Menu choice 2: a WordStar document becomes DOS text, one line per document
// line. Bytes lose their high bit, printable ones are gathered, control codes
// are dropped or, when asked, the four enhancement codes become marks. A
// document of WordStar 5 to 7 is read as those releases write it: its header
// and symmetrical sequences are skipped, its extended characters and PC
// characters kept.
class WordStarToDos {
 public:
  explicit WordStarToDos(const ConversionContext& context)
      : context_(context), state_(context.state), finisher_(context) {}

  // The menu's choice: the help screen, the two questions, the files from
  // `files`, then the conversion.
  ConversionOutcome run(ConversionFiles& files);
  // The conversion proper, channels 1 and 2 open and the options set: from
  // "Conversion in progress..." until the input is exhausted.
  void convertOpenFiles();
  // What the last conversion found damaged; nothing on the screen says so.
  const DamagedSequences& damagedSequences() const { return damaged_; }

 private:
  // What one step of the filter came to: the text goes on, or it has ended
  // before the end mark.
  enum class Step { Going, TextEnd };

  void showHelpAndAsk();
  void filter();
  bool atTextEnd();
  void endText();
  // One step of lines 2125 to 2165: a run of kept bytes taken at once, as
  // far as the store has room for it, or one byte through the statements.
  Step filterStep();
  void finishLinesAtHand();
  void holdByte(std::uint8_t code);
  void filterByteOneAtATime();
  void takeUnkeptByte();
  bool roomForSpans() const;
  void replaceEnhancement(std::uint8_t code);
  void endLine();

  // The same for a WordStar 5 to 7 document (wordstar5to7_filter.cpp).
  Step filterWordStar5Step();
  Step filterWordStar5Text(std::uint64_t clear);
  bool finishWordStar5LinesAtHand();
  std::uint64_t clearAhead();
  bool brokenOpeningNext();
  std::uint8_t takeStructureByte();
  void takeSequence();
  void takeBrokenOpening(std::uint32_t rest);
  void noteDamage(std::uint64_t at);
  void readDamagedBytes();
  bool lineFeedNext();
  std::optional<Step> takeWordStar5Control(std::uint8_t byte);
  std::optional<Step> takeUnframedCode(std::uint8_t code);
  void appendExtendedCharacter(std::uint8_t code);
  void appendWordStar5Byte(std::uint8_t byte);

  ConversionContext context_;
  ConversionState& state_;
  LineFinisher finisher_;
  DocumentFormat format_ = DocumentFormat::WordStar3To4;
  WordStar5Reading reading_;
  BrokenOpenings openings_;
  std::uint64_t clearUntil_ = 0;  // no damaged opening before it
  std::uint32_t brokenRest_ = 0;  // the rest of the one there, if any
  DamagedSequences damaged_;
};

}  // namespace swapdoc
