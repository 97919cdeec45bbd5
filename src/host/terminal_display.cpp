#include "host/terminal_display.h"

#include <algorithm>

namespace swapdoc::host {

namespace {
constexpr std::string_view RESET_MODES = "\x1b[r\x1b[?7h\x1b[0 q\x1b[?25h\x1b[0m";
constexpr unsigned IDLE_CALLS_PER_CLOCK_READ = 64;
}  // namespace

TerminalDisplay::TerminalDisplay(Terminal& terminal, HostEvents& events, int width, int rows)
    : terminal_(terminal), events_(events), width_(width), rows_(rows), renderer_(width, rows) {
  out_.reserve(1 << 16);
}

std::string TerminalDisplay::setupSequence() const {
  // Attribute 7 is the terminal's own colours; no autowrap, so that the last
  // column can be written; rows 1 to 24 scroll, row 25 does not.
  return "\x1b[0m\x1b[?7l\x1b[1;" + std::to_string(std::min(rows_, ScreenModel::TEXT_ROWS)) +
         "r\x1b[?25l";
}

std::string TerminalDisplay::resetSequence() {
  return std::string(RESET_MODES) + "\r\n";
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

void TerminalDisplay::refresh() {
  events_.poll();
  paint();
}

void TerminalDisplay::paint() {
  if (screen_ != nullptr) renderer_.render(*screen_, out_);
  write();
  lastFrame_ = std::chrono::steady_clock::now();
}

void TerminalDisplay::idle() {
  if (++idleCalls_ % IDLE_CALLS_PER_CLOCK_READ != 0) return;
  events_.poll();
}

void TerminalDisplay::frameIfDue() {
  if (std::chrono::steady_clock::now() - lastFrame_ >= FRAME_INTERVAL) paint();
}

void TerminalDisplay::repaintAll(int rows) {
  if (rows != rows_) {
    rows_ = rows;
    renderer_ = Renderer(width_, rows);
  }
  out_ += setupSequence();
  renderer_.invalidate();
  refresh();
}

void TerminalDisplay::finish() {
  if (screen_ != nullptr) renderer_.render(*screen_, out_);
  out_ += RESET_MODES;
  if (screen_ != nullptr) {
    out_ += "\x1b[" + std::to_string(screen_->cursorRow()) + ";" +
            std::to_string(screen_->cursorColumn()) + "H";
  }
  write();
}

void TerminalDisplay::release() {
  out_ += RESET_MODES;
  out_ += "\x1b[" + std::to_string(std::min(rows_, ScreenModel::ROW_COUNT)) + ";1H\r\n";
  write();
}

void TerminalDisplay::write() {
  terminal_.write(out_);
  out_.clear();
}

}  // namespace swapdoc::host
