#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "services/text/text_value.h"

namespace swapdoc {

// One print enhancement that can be replaced by visible marks.
struct EnhancementRow {
  std::int16_t code;  // the control code with its high bit removed
  TextValue openMark;
  TextValue closeMark;
  bool isOpen;
};

// The whole vocabulary of the WordStar-to-DOS direction: the dot commands
// whose lines can be dropped, and the four enhancements with their states.
struct ConversionTables {
  std::vector<TextValue> dotCommandTable;
  int dotCommandCount = 0;
  std::vector<EnhancementRow> enhancementTable;
  int enhancementCount = 0;

  void closeAllEnhancements();
};

// Whether two bytes, folded to lower case, are one of the names of the
// DotCommandTable, read from the same item list, without the store.
bool isListedDotCommand(std::string_view foldedPair);

// Fills both tables from the built-in item list, every enhancement closed
// (program lines 35 to 45).
void fillConversionTables(ConversionTables& tables, TextStore& store);

}  // namespace swapdoc
