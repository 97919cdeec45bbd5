#include "host/terminal_display.h"

#include <algorithm>

namespace swapdoc::host {

namespace {
constexpr std::string_view RESET_MODES = "\x1b[r\x1b[?7h\x1b[?25h\x1b[0m";
constexpr std::string_view RESET_CURSOR_SHAPE = "\x1b[0 q";
constexpr std::string_view CLEAR_ALL = "\x1b[H\x1b[2J";
constexpr std::string_view HIDE_CURSOR = "\x1b[?25l";
constexpr unsigned BUSY_CALLS_PER_CLOCK_READ = 64;

std::string resetModes(const TerminalTraits& traits) {
  std::string modes(RESET_MODES);
  if (traits.cursorShapes) modes += RESET_CURSOR_SHAPE;
  return modes;
}
}  // namespace

TerminalDisplay::TerminalDisplay(Terminal& terminal, HostEvents& events, int width, int rows,
                                 const TerminalTraits& traits)
    : terminal_(terminal),
      events_(events),
      width_(width),
      rows_(rows),
      traits_(traits),
      renderer_(width, rows, traits) {
  out_.reserve(1 << 16);
}

std::string TerminalDisplay::setupSequence() const {
  // Attribute 7 is the terminal's own colours; no autowrap, so that the last
  // column can be written; rows 1 to 24 scroll, row 25 does not.
  return "\x1b[0m\x1b[?7l\x1b[1;" + std::to_string(std::min(rows_, ScreenModel::TEXT_ROWS)) +
         "r\x1b[?25l";
}

std::string TerminalDisplay::resetSequence(const TerminalTraits& traits) {
  return resetModes(traits) + "\r\n";
}

void TerminalDisplay::start() {
  // Push what the terminal showed up into its scrollback before taking the
  // screen, so nothing of the user's is lost.
  out_ += "\x1b[" + std::to_string(rows_) + ";1H";
  out_.append(static_cast<std::size_t>(rows_), '\n');
  out_ += setupSequence();
  renderer_.invalidate();
  write();
  lastFrame_ = std::chrono::steady_clock::now();
}

// The frame goes out before the program next waits: at once for a typist,
// and in few writes for keys already at hand.
void TerminalDisplay::refresh() {
  events_.poll();
  render();
  terminal_.writeLater(out_);
  out_.clear();
}

void TerminalDisplay::paint() {
  render();
  write();
}

void TerminalDisplay::render() {
  if (screen_ != nullptr && !tooSmall_) renderer_.render(*screen_, out_);
  lastFrame_ = std::chrono::steady_clock::now();
}

void TerminalDisplay::busy() {
  if (++busyCalls_ % BUSY_CALLS_PER_CLOCK_READ != 0) return;
  events_.poll();
}

void TerminalDisplay::frameIfDue() {
  if (std::chrono::steady_clock::now() - lastFrame_ >= FRAME_INTERVAL) paint();
}

void TerminalDisplay::repaintAll(TerminalSize size) {
  if (size.columns < width_ || size.rows < LEAST_ROWS) {
    showTooSmall(size.columns);
    return;
  }
  tooSmall_ = false;
  if (size.rows != rows_) {
    rows_ = size.rows;
    renderer_ = Renderer(width_, rows_, traits_);
  }
  out_ += setupSequence();
  renderer_.invalidate();
  events_.poll();
  paint();
}

// One line in the corner of the window, as much of it as fits.
void TerminalDisplay::showTooSmall(int columns) {
  tooSmall_ = true;
  std::string notice =
      "window too small: " + std::to_string(width_) + "x" + std::to_string(LEAST_ROWS) + " needed";
  notice.resize(std::min(notice.size(), static_cast<std::size_t>(std::max(columns, 1))));
  out_ += "\x1b[r";
  out_ += HIDE_CURSOR;
  out_ += CLEAR_ALL;
  out_ += notice;
  write();
}

void TerminalDisplay::finish() {
  if (tooSmall_) {
    out_ += resetSequence(traits_);
    write();
    return;
  }
  if (screen_ != nullptr) renderer_.render(*screen_, out_);
  out_ += resetModes(traits_);
  if (screen_ != nullptr) {
    out_ += "\x1b[" + std::to_string(screen_->cursorRow()) + ";" +
            std::to_string(screen_->cursorColumn()) + "H";
  }
  write();
}

void TerminalDisplay::release() {
  out_ += resetModes(traits_);
  if (tooSmall_) {
    out_ += "\r\n";
  } else {
    out_ += "\x1b[" + std::to_string(std::min(rows_, ScreenModel::ROW_COUNT)) + ";1H\r\n";
  }
  write();
}

void TerminalDisplay::write() {
  terminal_.write(out_);
  out_.clear();
}

}  // namespace swapdoc::host
