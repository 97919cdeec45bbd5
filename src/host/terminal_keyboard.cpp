#include "host/terminal_keyboard.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

#include "host/signals.h"

namespace swapdoc::host {

bool FdKeyboard::takeBreakFlag() {
  return signals::takeBreak();
}

Key FdKeyboard::waitForKey() {
  bool complete = false;
  for (;;) {
    events_.poll();
    if (signals::takeBreak()) return Key::breakKey();
    if (!pending_.empty()) {
      const DecodedKey decoded = decode_(pending_, complete || ended_);
      if (decoded.status == DecodedKey::Status::Key) {
        pending_.erase(0, decoded.consumed);
        return decoded.key;
      }
      complete = !readMore(Wait::Briefly);
      continue;
    }
    if (ended_) return Key::breakKey();
    readMore(Wait::Forever);
  }
}

bool FdKeyboard::readMore(Wait wait) {
  pollfd watched[2] = {{fd_, POLLIN, 0}, {signals::wakeFd(), POLLIN, 0}};
  const int timeout = wait == Wait::Briefly ? static_cast<int>(ESCAPE_WAIT.count()) : -1;
  const int ready = ::poll(watched, 2, timeout);
  if (ready <= 0) return ready < 0 && errno == EINTR;
  if (watched[1].revents != 0) signals::drainWake();
  if (watched[0].revents == 0) return true;
  char bytes[4096];
  const ssize_t got = ::read(fd_, bytes, sizeof bytes);
  if (got > 0) {
    pending_.append(bytes, static_cast<std::size_t>(got));
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    ended_ = true;
  }
  return true;
}

}  // namespace swapdoc::host
