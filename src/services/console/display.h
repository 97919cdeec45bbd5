#pragma once

namespace swapdoc {

// Where the screen model is shown. The console says when: at once before
// every key wait, tone and the end of the run, and whenever it is busy, so
// that a display can show the screen at a bounded rate. Both may throw
// HostStop.
class Display {
 public:
  virtual ~Display() = default;
  // Show the screen as it is now. A display may hold what it sends back
  // until the program next waits or its next frame, whichever comes first.
  virtual void refresh() = 0;
  // The program is busy writing to the screen: a display may show a frame
  // if one is due.
  virtual void busy() = 0;
};

}  // namespace swapdoc
