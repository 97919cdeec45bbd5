#include "host/terminal.h"

#include <cerrno>

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/write_all.h"

namespace swapdoc::host {

namespace {

bool sameTerminal(int inputFd, int outputFd) {
  if (!Terminal::isTerminal(inputFd) || !Terminal::isTerminal(outputFd)) return false;
  struct stat input {};
  struct stat output {};
  if (::fstat(inputFd, &input) != 0 || ::fstat(outputFd, &output) != 0) return false;
  return input.st_rdev == output.st_rdev;
}

// A key that no sequence of another key holds: Ctrl+C, DEL.
bool controlCode(cc_t key) {
  return key != _POSIX_VDISABLE && (key < 32 || key == 127);
}

}  // namespace

Terminal::Terminal(int inputFd, int outputFd)
    : inputFd_(inputFd), outputFd_(outputFd), screenOnInput_(sameTerminal(inputFd, outputFd)) {}

Terminal::~Terminal() {
  restoreMode();
}

bool Terminal::isTerminal(int fd) {
  return ::isatty(fd) == 1;
}

std::optional<TerminalSize> Terminal::size() const {
  winsize window{};
  if (::ioctl(outputFd_, TIOCGWINSZ, &window) != 0 || window.ws_col == 0) return std::nullopt;
  return TerminalSize{window.ws_row, window.ws_col};
}

void Terminal::enterRawMode(bool interruptAsKey) {
  if (!isTerminal(inputFd_)) return;
  termios mode{};
  if (::tcgetattr(inputFd_, &mode) != 0) return;
  if (!saved_) saved_ = mode;
  mode.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                         IXON | IXOFF);
  if (screenOnInput_) mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  mode.c_lflag |= ISIG | NOFLSH;
  mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  mode.c_cflag |= CS8;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  mode.c_cc[VQUIT] = _POSIX_VDISABLE;
  if (interruptAsKey && controlCode(mode.c_cc[VINTR])) {
    interruptKey_ = static_cast<char>(mode.c_cc[VINTR]);
    mode.c_cc[VINTR] = _POSIX_VDISABLE;
  }
  ::tcsetattr(inputFd_, TCSANOW, &mode);
  raw_ = true;
}

void Terminal::restoreMode() {
  if (raw_ && saved_) ::tcsetattr(inputFd_, TCSADRAIN, &*saved_);
  raw_ = false;
}

void Terminal::write(std::string_view bytes) {
  if (!waiting_.empty()) {
    waiting_ += bytes;
    bytes = waiting_;
  }
  if (!gone_) {
    const WriteOutcome outcome = writeAll(outputFd_, bytes.data(), bytes.size());
    if (outcome.written < bytes.size()) {
      gone_ = true;
      // A write that takes nothing finds the disk full.
      failure_ = outcome.error == 0 ? ENOSPC : outcome.error;
    }
  }
  waiting_.clear();
}

void Terminal::writeLater(std::string_view bytes) {
  constexpr std::size_t MOST_WAITING = 1 << 16;
  waiting_ += bytes;
  if (waiting_.size() >= MOST_WAITING) flush();
}

}  // namespace swapdoc::host
