#pragma once

#include "conversion/conversion_state.h"
#include "conversion/conversion_tables.h"
#include "services/text/text_value.h"

namespace swapdoc {

// Every program-wide variable, in one place for the whole run.
struct ProgramState {
  ProgramState(TextStore& store, ConversionPace pace)
      : answer(store), fileName(store), conversion(store, pace) {}

  TextValue answer;
  TextValue fileName;
  ConversionState conversion;
};

// Start-up after the trap (program lines 15 to 45): the working variables,
// the six text constants and the conversion tables get their first values.
void setUpProgramState(ProgramState& state, TextStore& store);

}  // namespace swapdoc
