#pragma once

#include <cstdint>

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
  void showHelpAndAsk();
  void filter();
  // One byte through the filter; true when it ended a line.
  bool takeByte(std::uint8_t byte);
  void replaceEnhancement(std::int16_t code);
  void endLine();

  Parts parts_;
  LineFinisher finisher_;
};

}  // namespace swapdoc
