#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <termios.h>

namespace swapdoc::host {

struct TerminalSize {
  int rows = 0;
  int columns = 0;
};

// The terminal the program runs in: its modes and its output. Only this
// class changes termios settings or writes to the terminal.
class Terminal {
 public:
  // Input from `inputFd` (raw mode when it is a terminal), output to
  // `outputFd`.
  Terminal(int inputFd, int outputFd);
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  ~Terminal();

  static bool isTerminal(int fd);
  std::optional<TerminalSize> size() const;

  // Keys arrive byte by byte, unechoed; Ctrl+C, Ctrl+Z stay signals but
  // discard no type-ahead; Ctrl+S, Ctrl+Q, Ctrl+V, Ctrl+O and Ctrl+\ reach
  // the program as codes. Output processing goes off only when the output
  // is that same terminal, for the screen drawn on it; whatever else writes
  // to a terminal the screen is not drawn on finds it working as before.
  // With `interruptAsKey` (SIGINT is ignored, and so would Ctrl+C be) the
  // interrupt key comes as its byte instead of as SIGINT.
  void enterRawMode(bool interruptAsKey = false);
  void restoreMode();

  // All of `bytes`, after any that were left to wait, however the writes are
  // cut short; a terminal that has gone away takes nothing more.
  void write(std::string_view bytes);
  // Bytes that may wait for the next write, flush or a buffer's worth, so
  // that what a run of keys at hand shows goes out in few writes. Whoever
  // is about to wait flushes first.
  void writeLater(std::string_view bytes);
  void flush() { write({}); }
  // The errno of the write that failed, once one has; 0 before.
  int failure() const { return failure_; }

  int inputFd() const { return inputFd_; }
  int outputFd() const { return outputFd_; }
  // The settings to put back from a fatal-signal handler.
  const termios* savedMode() const { return saved_ ? &*saved_ : nullptr; }
  // The byte the interrupt key sends when raw mode gives it as a key.
  std::optional<char> interruptKey() const { return interruptKey_; }

 private:
  int inputFd_;
  int outputFd_;
  std::optional<termios> saved_;
  std::optional<char> interruptKey_;
  bool screenOnInput_;
  bool raw_ = false;
  bool gone_ = false;
  int failure_ = 0;
  std::string waiting_;
};

}  // namespace swapdoc::host
