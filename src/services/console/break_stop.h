#pragma once

#include "services/errors/run_error.h"

namespace swapdoc {

// Ctrl+Break acted on at a key wait or a beep. No numbered error: it passes
// no trap and ends the run with "*Break*".
class BreakStop : public LineStamped {
 public:
  const char* what() const noexcept override { return "break"; }
};

}  // namespace swapdoc
