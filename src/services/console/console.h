#pragma once

#include <cstdint>
#include <string_view>

#include "services/console/channel_closer.h"
#include "services/console/channel_devices.h"
#include "services/console/display.h"
#include "services/console/keyboard.h"
#include "services/console/screen_model.h"
#include "services/console/tone_generator.h"
#include "services/errors/error_number.h"
#include "services/errors/program_line.h"

namespace swapdoc {

// How a run ended, as the exit status a script sees: only the menu's exit
// is a success.
enum class RunEnd : int {
  Exit = 0,           // "X" at the menu
  ErrorReported = 1,  // an error report, the run's own or one from closing
  Break = 130,        // "*Break*", typed or at the end of the input
};

// The system's screen operations on the screen model, the beep, the key
// waits and the end of the run.
class Console final : public ChannelDevices {
 public:
  Console(ScreenModel& screen, Display& display, ToneGenerator& tones, Keyboard& keyboard)
      : screen_(screen), display_(display), tones_(tones), keyboard_(keyboard) {}

  int screenWidth() const { return screen_.width(); }

  void clearScreen();
  // The text rule: a text longer than the rest of the row starts on the next
  // row unless the cursor is in column 1; then each byte by the character rule.
  void printText(std::string_view text) override;
  void printLine(std::string_view text);
  // Raises ILLEGAL_FUNCTION_CALL for a column off the screen.
  void moveToColumn(int column);
  // Waits for a sounding tone (not where the keys come from a script); a
  // pending Ctrl+Break stops the run here.
  void beep();
  // Two short tones, waited for the same way.
  void refusalSound();

  // Reads and clears the break flag that Ctrl+Break sets at any moment.
  bool takeBreakFlag() { return keyboard_.takeBreakFlag(); }
  // A key wait of the line editor: the cursor shown in `shape` where it
  // stands, the screen shown, the next key, the cursor hidden again.
  Key waitForKey(ScreenModel::CursorShape shape);
  // The key wait of the keyboard device.
  std::uint8_t readKeyCode() override;
  // Whether the keys come from a script rather than a typist (Keyboard).
  bool keysFromScript() const { return keyboard_.keysFromScript(); }

  // The character rule, byte by byte, with no text rule first.
  void writeCharacter(std::uint8_t byte);
  void writeCharacters(std::string_view bytes);
  void rowEnd() { screen_.rowEnd(); }

  // The one-line report of an error that ends the run, written by the
  // character rule so that a long report simply runs on: a row end, the
  // message, " in line ", the line's digits, a row end.
  void reportError(ErrorNumber number, LineNumber line);

  // The end of every run: a row end, every channel closed, the tone stopped,
  // the cursor shown. A channel that fails to close is reported against
  // `line` and the end goes on. Returns the exit code for `end`, that of an
  // error report when a close was reported after the menu's exit.
  int endProgram(ChannelCloser& channels, LineNumber line, RunEnd end);
  // A break: a row end, "*Break*", then the end of the run.
  int stopOnBreak(ChannelCloser& channels, LineNumber line);

 private:
  void tab();
  void sound(int frequencyHz, Microseconds duration);

  ScreenModel& screen_;
  Display& display_;
  ToneGenerator& tones_;
  Keyboard& keyboard_;
};

}  // namespace swapdoc
