#include "host/host_session.h"

#include <cstdio>

#include <unistd.h>

#include "host/signals.h"

namespace swapdoc::host {

namespace {
constexpr int FULL_WIDTH = 80;
constexpr int NARROW_WIDTH = 40;
constexpr int LEAST_ROWS = 24;
}  // namespace

std::unique_ptr<HostSession> HostSession::open() {
  const bool terminalOut = Terminal::isTerminal(STDOUT_FILENO);
  const bool terminalIn = Terminal::isTerminal(STDIN_FILENO);
  int width = FULL_WIDTH;
  if (terminalOut) {
    const std::optional<TerminalSize> size = Terminal(STDIN_FILENO, STDOUT_FILENO).size();
    if (size && (size->columns < NARROW_WIDTH || size->rows < LEAST_ROWS)) {
      std::fprintf(stderr, "swapdoc: the terminal must have at least %d columns and %d rows\n",
                   NARROW_WIDTH, LEAST_ROWS);
      return nullptr;
    }
    if (size && size->columns < FULL_WIDTH) width = NARROW_WIDTH;
  }
  return std::unique_ptr<HostSession>(new HostSession(width, terminalOut, terminalIn));
}

HostSession::HostSession(int screenWidth, bool terminalOut, bool terminalIn)
    : screenWidth_(screenWidth),
      terminal_(STDIN_FILENO, STDOUT_FILENO),
      terminalOut_(terminalOut),
      keyboard_(STDIN_FILENO, events_, terminalIn ? decodeTerminalKey : decodeStreamKey),
      clock_(events_),
      speaker_(terminalOut ? &terminal_ : nullptr),
      disk_(".", &events_) {
  signals::install();
  terminal_.enterRawMode();
  if (terminalOut_) {
    terminalDisplay_.emplace(terminal_, events_, screenWidth_, terminalRows());
    signals::setCrashRestore(STDOUT_FILENO, terminal_.savedMode(),
                             TerminalDisplay::resetSequence());
    terminalDisplay_->start();
  } else {
    plainDisplay_.emplace(STDOUT_FILENO);
  }
  events_.setListener(this);
}

HostSession::~HostSession() {
  finish();
}

HostFacilities HostSession::facilities() {
  Display& display = terminalDisplay_ ? static_cast<Display&>(*terminalDisplay_)
                                      : static_cast<Display&>(*plainDisplay_);
  return HostFacilities{display, keyboard_, speaker_, clock_, disk_, screenWidth_};
}

void HostSession::attach(ScreenModel& screen) {
  if (terminalDisplay_) terminalDisplay_->attach(screen);
  if (plainDisplay_) plainDisplay_->attach(screen);
}

void HostSession::finish() {
  if (finished_) return;
  finished_ = true;
  events_.stopTaking();
  events_.setListener(nullptr);
  if (terminalDisplay_) terminalDisplay_->finish();
  if (plainDisplay_) plainDisplay_->finish();
  terminal_.restoreMode();
  signals::uninstall();
}

int HostSession::terminalRows() const {
  const std::optional<TerminalSize> size = terminal_.size();
  return size ? size->rows : ScreenModel::ROW_COUNT;
}

void HostSession::suspend() {
  if (terminalDisplay_) terminalDisplay_->release();
  terminal_.restoreMode();
}

void HostSession::resumed() {
  terminal_.enterRawMode();
  if (terminalDisplay_) terminalDisplay_->repaintAll(terminalRows());
}

void HostSession::busy() {
  if (terminalDisplay_) terminalDisplay_->frameIfDue();
}

void HostSession::resized() {
  if (terminalDisplay_) terminalDisplay_->repaintAll(terminalRows());
}

}  // namespace swapdoc::host
