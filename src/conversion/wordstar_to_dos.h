#pragma once

#include <cstdint>
#include <span>

#include "conversion/conversion_state.h"
#include "conversion/line_finisher.h"
#include "services/console/console.h"
#include "services/console/keyboard_answers.h"
#include "services/files/channel_table.h"

namespace swapdoc {

// Menu choice 2: a WordStar document becomes DOS text, one line per document
// line. Bytes lose their high bit, printable ones are gathered, control codes
// are dropped or, when asked, the four enhancement codes become marks.
class WordStarToDos {
 public:
  struct Parts {
    Console& console;
    KeyboardAnswers& answers;
    ChannelTable& channels;
    ConversionFiles& files;
    const TextConstants& constants;
    WorkingVariables& variables;
    ConversionTables& tables;
    ConversionOptions& options;
    TextValue& answer;
  };

  explicit WordStarToDos(const Parts& parts)
      : parts_(parts),
        finisher_(parts.console, parts.channels, parts.constants, parts.tables, parts.options) {}

  ConversionOutcome run();

 private:
  enum class Stop { RecordDone, LineEnd, EndMark, NoRoom };

  void showHelpAndAsk();
  void filter();
  // The bytes of the record through lines 2125 to 2165, up to a line end or
  // a byte that needs the statements one at a time; how many were taken and
  // why it stopped.
  Stop filterBytes(std::span<const std::uint8_t> bytes, std::size_t& taken);
  void appendByteOneAtATime();
  void replaceEnhancement(std::uint8_t code);
  void endLine();

  Parts parts_;
  LineFinisher finisher_;
};

}  // namespace swapdoc
