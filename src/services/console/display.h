#pragma once

namespace swapdoc {

// Where the screen model is shown. The console says when: at once before
// every key wait, tone and the end of the run, and whenever it is busy, so
// that a display can show the screen at a bounded rate.
class Display {
 public:
  virtual ~Display() = default;
  virtual void refresh() = 0;
  virtual void idle() = 0;
};

}  // namespace swapdoc
