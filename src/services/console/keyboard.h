#pragma once

#include "services/console/key.h"

namespace swapdoc {

// The keyboard and the break key. Keys typed while the program is busy wait
// in order for the next key wait.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The next key; Key::breakKey() when Ctrl+Break is pressed during the wait
  // or when no key can ever come. May throw HostStop.
  virtual Key waitForKey() = 0;
  // Reads and clears the break flag that Ctrl+Break sets at any moment.
  virtual bool takeBreakFlag() = 0;
  // The keys come from a script, a line for each answer rather than typed by
  // someone watching: a key that the field refuses then refuses the whole
  // answer, so that no answer becomes one the script did not give, and no
  // tone is waited out.
  virtual bool keysFromScript() const { return false; }
  // More keys have come already, after the one last taken, as a paste
  // brings them: nobody is waiting to hear each key's tone.
  virtual bool keysWaiting() { return false; }
};

}  // namespace swapdoc
