#include "services/console/tone_generator.h"

namespace swapdoc {

void ToneGenerator::waitUntilQuiet() {
  if (clock_.now() < soundingUntil_) clock_.sleepUntil(soundingUntil_);
}

void ToneGenerator::sound(int frequencyHz, Microseconds duration) {
  waitUntilQuiet();
  soundAtOnce(frequencyHz, duration);
}

void ToneGenerator::soundAtOnce(int frequencyHz, Microseconds duration) {
  speaker_.startTone(frequencyHz, duration);
  soundingUntil_ = clock_.now() + duration;
}

void ToneGenerator::stop() {
  if (clock_.now() < soundingUntil_) speaker_.stopTone();
  soundingUntil_ = Microseconds{0};
}

}  // namespace swapdoc
