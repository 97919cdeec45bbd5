#include "services/console/console.h"

#include "services/console/break_stop.h"
#include "services/errors/error_report.h"
#include "services/errors/run_error.h"
#include "services/text/byte_values.h"

namespace swapdoc {

namespace {
constexpr std::string_view BREAK_TEXT = "*Break*";
}  // namespace

void Console::clearScreen() {
  screen_.clear();
  display_.busy();
}

void Console::printText(std::string_view text) {
  const int columnsLeft = screen_.width() - screen_.cursorColumn() + 1;
  if (text.size() > static_cast<std::size_t>(columnsLeft) && screen_.cursorColumn() != 1) {
    screen_.rowEnd();
  }
  writeCharacters(text);
  display_.busy();
}

void Console::printRepeated(std::string_view text, std::size_t count) {
  if (count == 0) return;
  // One byte never starts a new row by the text rule, and a glyph is the
  // character rule's putGlyph.
  if (text.size() != 1 || !isGlyph(static_cast<std::uint8_t>(text.front()))) {
    for (std::size_t i = 0; i < count; ++i) printText(text);
    return;
  }
  screen_.putGlyphs(static_cast<std::uint8_t>(text.front()), count);
  display_.busy();
}

void Console::printLine(std::string_view text) {
  printText(text);
  screen_.rowEnd();
}

void Console::moveToColumn(int column) {
  if (column < 1 || column > screen_.width()) raiseError(errors::ILLEGAL_FUNCTION_CALL);
  screen_.placeCursor(screen_.cursorRow(), column);
}

void Console::beep() {
  display_.refresh();
  if (!keysFromScript()) tones_.waitUntilQuiet();
  if (keyboard_.takeBreakFlag()) throw BreakStop();
  sound(ToneGenerator::BEEP_FREQUENCY, ToneGenerator::BEEP_DURATION);
}

void Console::refusalSound() {
  display_.refresh();
  sound(ToneGenerator::REFUSAL_HIGH, ToneGenerator::REFUSAL_DURATION);
  sound(ToneGenerator::REFUSAL_LOW, ToneGenerator::REFUSAL_DURATION);
}

// A tone waits for the one before so that a typist hears each; a script's
// keys are typed by no one, and there a tone holds nothing up. Keys that
// came at once (a paste) sound one tone between them and wait for none.
void Console::sound(int frequencyHz, Microseconds duration) {
  if (keysFromScript()) {
    tones_.soundAtOnce(frequencyHz, duration);
  } else if (keyboard_.keysWaiting()) {
    if (!tones_.sounding()) tones_.soundAtOnce(frequencyHz, duration);
  } else {
    tones_.sound(frequencyHz, duration);
  }
}

Key Console::waitForKey(ScreenModel::CursorShape shape) {
  screen_.showCursor(shape);
  display_.refresh();
  const Key key = keyboard_.waitForKey();
  screen_.hideCursor();
  return key;
}

std::uint8_t Console::readKeyCode() {
  display_.refresh();
  const Key key = keyboard_.waitForKey();
  if (key.kind == Key::Kind::Break) throw BreakStop();
  return key.kind == Key::Kind::Character ? key.code : 0;
}

bool Console::isGlyph(std::uint8_t byte) {
  switch (byte) {
    case CR:
    case LF:
    case TAB:
    case BELL:
    case FORM_FEED:
    case CURSOR_RIGHT:
    case CURSOR_LEFT:
      return false;
    default:
      return true;
  }
}

void Console::writeCharacter(std::uint8_t byte) {
  switch (byte) {
    case CR:
    case LF:
      screen_.rowEnd();
      break;
    case TAB:
      tab();
      break;
    case BELL:
      beep();
      break;
    case FORM_FEED:
      screen_.clear();
      break;
    case CURSOR_RIGHT:
      screen_.cursorRight();
      break;
    case CURSOR_LEFT:
      screen_.cursorLeft();
      break;
    default:
      screen_.putGlyph(byte);
  }
}

void Console::writeCharacters(std::string_view bytes) {
  for (const char byte : bytes) writeCharacter(static_cast<std::uint8_t>(byte));
}

// Spaces up to the next column 1, 9, 17, ...; always at least one.
void Console::tab() {
  do {
    screen_.putGlyph(BLANK);
  } while (screen_.cursorColumn() % 8 != 1);
}

void Console::reportError(ErrorNumber number, LineNumber line) {
  screen_.rowEnd();
  writeCharacters(errorReport(number, line));
  screen_.rowEnd();
}

int Console::endProgram(ChannelCloser& channels, LineNumber line, RunEnd end) {
  screen_.rowEnd();
  for (;;) {
    try {
      channels.closeAll();
      break;
    } catch (RunError& error) {
      // The channel that failed is gone; report it and close the rest.
      reportError(error.number(), line);
      screen_.rowEnd();
      if (end == RunEnd::Exit) end = RunEnd::ErrorReported;
    }
  }
  tones_.stop();
  screen_.showCursor(ScreenModel::CursorShape::Underline);
  display_.refresh();
  return static_cast<int>(end);
}

int Console::stopOnBreak(ChannelCloser& channels, LineNumber line) {
  screen_.rowEnd();
  writeCharacters(BREAK_TEXT);
  return endProgram(channels, line, RunEnd::Break);
}

}  // namespace swapdoc
