#pragma once

#include "host/terminal.h"
#include "services/console/sound.h"

namespace swapdoc::host {

// This host has no speaker with a settable tone: every tone starts with the
// terminal's bell, and its length is kept by the tone generator's timing. The
// bell goes out with the frame before it, before the program next waits.
class BellSpeaker : public Speaker {
 public:
  // No terminal, no bell.
  explicit BellSpeaker(Terminal* terminal) : terminal_(terminal) {}
  void startTone(int frequencyHz, Microseconds duration) override;
  void stopTone() override {}

 private:
  Terminal* terminal_;
};

}  // namespace swapdoc::host
