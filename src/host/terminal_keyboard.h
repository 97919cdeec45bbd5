#pragma once

#include <chrono>
#include <string>

#include "host/host_events.h"
#include "host/key_decoder.h"
#include "services/console/keyboard.h"

namespace swapdoc::host {

// Keys from a file descriptor, decoded by `decode`: a terminal's sequences,
// or the plain bytes of a pipe. Bytes are read only at key waits, so keys
// typed while the program is busy wait in order. Ctrl+C arrives as SIGINT
// and sets the break flag; the end of the input acts as Ctrl+Break.
class FdKeyboard : public Keyboard {
 public:
  using Decoder = DecodedKey (*)(std::string_view, bool);
  // How long a lone Esc waits for the rest of a sequence.
  static constexpr std::chrono::milliseconds ESCAPE_WAIT{50};

  FdKeyboard(int fd, HostEvents& events, Decoder decode)
      : fd_(fd), events_(events), decode_(decode) {}

  Key waitForKey() override;
  bool takeBreakFlag() override;

 private:
  enum class Wait { Forever, Briefly };
  // Reads what has arrived, waiting first; false when nothing came in time.
  bool readMore(Wait wait);

  int fd_;
  HostEvents& events_;
  Decoder decode_;
  std::string pending_;
  bool ended_ = false;
};

}  // namespace swapdoc::host
