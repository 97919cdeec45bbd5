#pragma once

#include <string>

#include "services/console/console.h"
#include "support/fake_host.h"

namespace swapdoc::testing {

// A console on a screen model, with scripted keys and a fake clock.
struct ConsoleHarness {
  explicit ConsoleHarness(int width = 80) : screen(width) {}

  std::string row(int r) const { return screen.rowCodes(r); }
  // Where the cursor stands, as (row, column).
  std::pair<int, int> cursor() const { return {screen.cursorRow(), screen.cursorColumn()}; }

  ScreenModel screen;
  CountingDisplay display;
  FakeClock clock;
  RecordingSpeaker speaker{clock};
  ToneGenerator tones{speaker, clock};
  ScriptedKeyboard keys;
  Console console{screen, display, tones, keys};
};

// Nothing to close.
struct NoChannels : ChannelCloser {
  void closeAll() override { ++closes; }
  int closes = 0;
};

}  // namespace swapdoc::testing
