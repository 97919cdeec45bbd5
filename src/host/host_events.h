#pragma once

namespace swapdoc::host {

// Acts on the signals that came in, at moments the program can afford: the
// terminal's own waits and writes, and the disk's transfers. A request to
// end throws HostStop; a suspension restores the terminal and stops; a
// resize or a return from a stop repaints. Each of those moments also lets
// the display show what a busy program has written since its last frame.
class HostEvents {
 public:
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void suspend() = 0;
    virtual void resumed() = 0;
    virtual void resized() = 0;
    virtual void busy() = 0;
    // The program is about to wait: what it wrote must be shown first.
    virtual void waiting() = 0;
  };

  void setListener(Listener* listener) { listener_ = listener; }
  // Once the run is ending nothing more is thrown.
  void stopTaking() { ending_ = true; }

  void poll();
  // Before a key wait or a timed wait.
  void aboutToWait() {
    if (listener_ != nullptr) listener_->waiting();
  }

 private:
  void act();

  Listener* listener_ = nullptr;
  bool ending_ = false;
};

}  // namespace swapdoc::host
