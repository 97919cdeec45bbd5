#pragma once

#include "services/console/sound.h"

namespace swapdoc {

// At most one tone sounds at a time: a new one first waits until the one
// before has ended, then starts and returns while it sounds.
class ToneGenerator {
 public:
  static constexpr int BEEP_FREQUENCY = 800;
  static constexpr Microseconds BEEP_DURATION{220000};  // four ticks of the 18.2 Hz clock
  static constexpr int REFUSAL_HIGH = 1000;
  static constexpr int REFUSAL_LOW = 500;
  static constexpr Microseconds REFUSAL_DURATION{55000};  // one tick

  ToneGenerator(Speaker& speaker, Clock& clock) : speaker_(speaker), clock_(clock) {}

  void waitUntilQuiet();
  bool sounding() { return clock_.now() < soundingUntil_; }
  // Waits for a sounding tone, then starts this one.
  void sound(int frequencyHz, Microseconds duration);
  // Starts this one at once, over a tone still sounding: for tones nobody
  // waits to hear out.
  void soundAtOnce(int frequencyHz, Microseconds duration);
  void stop();

 private:
  Speaker& speaker_;
  Clock& clock_;
  Microseconds soundingUntil_{0};
};

}  // namespace swapdoc
