#pragma once

#include <exception>
#include <optional>
#include <string>

#include "services/errors/error_number.h"
#include "services/errors/program_line.h"

namespace swapdoc {

// Something that stops a statement and remembers which program line it
// stopped: a numbered error, or a break.
class LineStamped : public std::exception {
 public:
  std::optional<LineNumber> line() const { return line_; }
  // The innermost statement wins: a line already stamped is kept.
  void stampLine(LineNumber line) {
    if (!line_) line_ = line;
  }

 private:
  std::optional<LineNumber> line_;
};

// A numbered failure. Services raise only the number; the statement that
// called them stamps its program line on the way out (see atLine).
class RunError : public LineStamped {
 public:
  explicit RunError(ErrorNumber number);

  ErrorNumber number() const { return number_; }
  const char* what() const noexcept override { return description_.c_str(); }

 private:
  ErrorNumber number_;
  std::string description_;
};

[[noreturn]] void raiseError(ErrorNumber number);

// Runs one statement of program line `line`: an error raised inside it leaves
// carrying that line.
template <typename Statement>
decltype(auto) atLine(LineNumber line, Statement&& statement) {
  try {
    return statement();
  } catch (LineStamped& stop) {
    stop.stampLine(line);
    throw;
  }
}

}  // namespace swapdoc
