#include "host/bell_speaker.h"

namespace swapdoc::host {

void BellSpeaker::startTone(int /*frequencyHz*/, Microseconds /*duration*/) {
  if (terminal_ != nullptr) terminal_->writeLater("\a");
}

}  // namespace swapdoc::host
