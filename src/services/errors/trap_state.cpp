#include "services/errors/trap_state.h"

namespace swapdoc {

void TrapState::enter(const RunError& error) {
  const LineNumber line = error.line().value_or(0);
  if (!trapStart_ || handling_) throw UntrappedError(error.number(), line);
  handling_ = true;
  errorNumber_ = error.number();
  errorLine_ = line;
}

void TrapState::resumeAt(LineNumber /*line*/) {
  handling_ = false;
}

void TrapState::removeTrap() {
  trapStart_.reset();
  if (handling_) {
    handling_ = false;
    throw UntrappedError(errorNumber_, errorLine_);
  }
}

}  // namespace swapdoc
