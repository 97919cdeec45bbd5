#pragma once

#include <exception>
#include <optional>

#include "services/errors/error_number.h"
#include "services/errors/program_line.h"
#include "services/errors/run_error.h"

namespace swapdoc {

// An error that no trap takes: the run ends with its report.
class UntrappedError : public std::exception {
 public:
  UntrappedError(ErrorNumber number, LineNumber line) : number_(number), line_(line) {}
  ErrorNumber number() const { return number_; }
  LineNumber line() const { return line_; }
  const char* what() const noexcept override { return "untrapped error"; }

 private:
  ErrorNumber number_;
  LineNumber line_;
};

// The error state of the program: whether a trap is installed, and the error
// it is handling. The trap's own cases are the program's; this only decides
// whether an error may enter them.
class TrapState {
 public:
  void installTrap(LineNumber start) { trapStart_ = start; }
  bool installed() const { return trapStart_.has_value(); }
  bool handlingError() const { return handling_; }
  ErrorNumber errorNumber() const { return errorNumber_; }
  LineNumber errorLine() const { return errorLine_; }

  // An error raised while a trap is installed and idle enters it; any other
  // error (no trap, or one raised while handling) is reported at once.
  void enter(const RunError& error);
  // Leaves the trap; the caller goes on at the line it names, at the depth
  // of subroutine calls the error was raised at.
  void resumeAt(LineNumber line);
  // Removing the trap while it handles an error reports that error with its
  // own line.
  void removeTrap();

 private:
  std::optional<LineNumber> trapStart_;
  bool handling_ = false;
  ErrorNumber errorNumber_ = 0;
  LineNumber errorLine_ = 0;
};

}  // namespace swapdoc
