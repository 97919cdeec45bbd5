#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "host/charset.h"
#include "host/host_events.h"
#include "host/key_decoder.h"
#include "services/console/keyboard.h"

namespace swapdoc::host {

// Keys from a file descriptor: a terminal's sequences, or the plain bytes of
// a pipe, a line an answer. Bytes are read only at key waits, so keys typed
// while the program is busy wait in order. Ctrl+C arrives as SIGINT and sets
// the break flag, or, where SIGINT is ignored, as the terminal's interrupt
// byte, which acts the same; the end of the input acts as Ctrl+Break.
class FdKeyboard : public Keyboard {
 public:
  enum class Source { Terminal, Stream };
  // How long a lone Esc waits for the rest of a sequence.
  static constexpr std::chrono::milliseconds ESCAPE_WAIT{50};

  FdKeyboard(int fd, HostEvents& events, Source source, const Charset& charset)
      : fd_(fd), events_(events), source_(source), charset_(charset) {}

  // Takes what was typed before the program took the terminal, while the
  // terminal still worked a line at a time; called right after it is taken.
  void takeTypedAhead();
  // The byte that is Ctrl+C when the terminal gives it as a key.
  void setInterruptKey(std::optional<char> key) { interruptKey_ = key; }

  Key waitForKey() override;
  bool takeBreakFlag() override;
  bool keysFromScript() const override { return source_ == Source::Stream; }
  // Bytes read and not yet taken as keys, or bytes waiting to be read.
  bool keysWaiting() override;

 private:
  enum class Wait { Forever, Briefly };
  // Reads what has arrived, waiting first; false when nothing came in time.
  bool readMore(Wait wait);
  DecodedKey decode(bool complete) const;
  // Takes a Ctrl+C typed as a key since the last key was read, leaving the
  // keys around it in order.
  bool takeTypedInterrupt();

  int fd_;
  HostEvents& events_;
  Source source_;
  const Charset& charset_;
  std::string pending_;
  // How many bytes at the front of pending_ were typed before the start.
  std::size_t typedAhead_ = 0;
  bool ended_ = false;
  std::optional<char> interruptKey_;
};

}  // namespace swapdoc::host
