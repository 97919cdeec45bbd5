#pragma once

#include <cstdint>

#include "conversion/conversion_tables.h"
#include "services/text/text_value.h"

namespace swapdoc {

// The six texts built once at start-up (program lines 20 to 30).
struct TextConstants {
  explicit TextConstants(TextStore& store)
      : crlf(store),
        softCrlf(store),
        spaceText(store),
        tabText(store),
        softHyphenText(store),
        progressMarkText(store) {}

  TextValue crlf;              // CR, LF
  TextValue softCrlf;          // SOFT_CR, LF
  TextValue spaceText;         // BLANK
  TextValue tabText;           // TAB
  TextValue softHyphenText;    // SOFT_HYPHEN
  TextValue progressMarkText;  // PROGRESS_MARK
};

// The program-wide working texts the two converters share (program line 15
// empties them). Each is one value in the store with a role in either
// direction, and is named by its role where it is used. A conversion leaves
// its last value there, still charged in the store during the next
// conversion of the run, so two roles never become two variables.
//
// The byte's code and the index of the table loops, the other working
// variables, are integers that the store does not count and that no
// statement reads after another has set them: they are the locals of the
// statements that use them.
class WorkingVariables {
 public:
  explicit WorkingVariables(TextStore& store) : lastRead_(store), line_(store) {}

  // Both roles of the one text the last read gave. DOS to WordStar: the
  // line read ahead, which decides how the pending one ends.
  TextValue& nextLine() { return lastRead_; }
  // WordStar to DOS: the byte just read, held as a text of one byte.
  TextValue& heldByte() { return lastRead_; }
  // DOS to WordStar: the line waiting for the next one to decide its end.
  TextValue& pendingLine() { return line_; }
  // WordStar to DOS: the line being gathered.
  TextValue& currentLine() { return line_; }

  void clear() {
    lastRead_.clear();
    line_.clear();
  }

 private:
  TextValue lastRead_;
  TextValue line_;
};

// The two answers of the WordStar-to-DOS questions, asked anew every time.
struct ConversionOptions {
  bool stripDotCommands = false;
  bool replaceEnhancements = false;
};

// How the converters take their lines: each through the statements one by
// one, or, where no statement could fail and nothing seen could differ,
// many at once. The program always goes at once; the statements are the
// rule that the tests hold it to, byte for byte.
enum class ConversionPace : std::uint8_t { AtOnce, StatementByStatement };

// The program-wide variables of the conversions, for the whole run.
struct ConversionState {
  ConversionState(TextStore& store, ConversionPace chosenPace)
      : variables(store), constants(store), pace(chosenPace) {}

  WorkingVariables variables;
  TextConstants constants;
  ConversionTables tables;
  ConversionOptions options;
  ConversionPace pace;
};

// How a converter gets its two files: true with channel 1 open on the input
// and channel 2 on the output, false when the user named no input file.
class ConversionFiles {
 public:
  virtual ~ConversionFiles() = default;
  virtual bool openFiles() = 0;
};

// Where a conversion leaves: back to the top of the menu, or to the
// completion step once the input is exhausted.
enum class ConversionOutcome { NoInputFile, InputExhausted };

constexpr int INPUT_CHANNEL = 1;
constexpr int OUTPUT_CHANNEL = 2;

}  // namespace swapdoc
