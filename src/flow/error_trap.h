#pragma once

#include "services/console/console.h"
#include "services/errors/run_error.h"
#include "services/errors/trap_state.h"
#include "services/files/channel_table.h"

namespace swapdoc {

// Where the file-name dialogue goes on after the trap has recovered.
enum class ResumePoint { InputQuestion, OutputQuestion };

// The program's one error trap (program lines 9000 to 9020). It recovers from
// a failed open of either file and from a failed listing; every other error
// removes it, which ends the run with the report.
class ErrorTrap {
 public:
  static constexpr LineNumber TRAP_START = 9000;

  ErrorTrap(TrapState& state, ChannelTable& channels, Console& console)
      : state_(state), channels_(channels), console_(console) {}

  void install() { state_.installTrap(TRAP_START); }

  // Enters the trap for an error. Returns where the dialogue resumes, or
  // throws UntrappedError for the report.
  ResumePoint recover(const RunError& error);

 private:
  TrapState& state_;
  ChannelTable& channels_;
  Console& console_;
};

}  // namespace swapdoc
