#include "host/fd_keyboard.h"

#include <algorithm>
#include <cerrno>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "host/signals.h"

namespace swapdoc::host {

bool FdKeyboard::takeBreakFlag() {
  return signals::takeBreak() || takeTypedInterrupt();
}

// The interrupt byte is a control code, which no key's sequence and no UTF-8
// character holds: wherever it stands among the waiting bytes, it is a
// Ctrl+C of its own.
bool FdKeyboard::takeTypedInterrupt() {
  if (!interruptKey_) return false;
  pollfd watched{fd_, POLLIN, 0};
  while (::poll(&watched, 1, 0) == 1 && (watched.revents & POLLIN) != 0) {
    char bytes[4096];
    const ssize_t got = ::read(fd_, bytes, sizeof bytes);
    if (got <= 0) break;
    pending_.append(bytes, static_cast<std::size_t>(got));
  }
  const std::size_t at = pending_.find(*interruptKey_);
  if (at == std::string::npos) return false;
  pending_.erase(at, 1);
  if (at < typedAhead_) --typedAhead_;
  return true;
}

bool FdKeyboard::keysWaiting() {
  if (!pending_.empty()) return true;
  pollfd watched{fd_, POLLIN, 0};
  return ::poll(&watched, 1, 0) == 1 && (watched.revents & POLLIN) != 0;
}

void FdKeyboard::takeTypedAhead() {
  int waiting = 0;
  if (::ioctl(fd_, FIONREAD, &waiting) != 0 || waiting <= 0) return;
  std::string bytes(static_cast<std::size_t>(waiting), '\0');
  const ssize_t got = ::read(fd_, bytes.data(), bytes.size());
  if (got <= 0) return;
  pending_.append(bytes, 0, static_cast<std::size_t>(got));
  typedAhead_ = pending_.size();
}

DecodedKey FdKeyboard::decode(bool complete) const {
  const KeyBytes context{complete || ended_, typedAhead_ > 0, &charset_};
  return source_ == Source::Terminal ? decodeTerminalKey(pending_, context)
                                     : decodeStreamKey(pending_, context);
}

Key FdKeyboard::waitForKey() {
  bool complete = false;
  for (;;) {
    events_.poll();
    if (signals::takeBreak()) return Key::breakKey();
    if (!pending_.empty()) {
      const DecodedKey decoded = decode(complete);
      if (decoded.status == DecodedKey::Status::Key) {
        const bool interrupt = interruptKey_ && pending_[0] == *interruptKey_;
        pending_.erase(0, decoded.consumed);
        typedAhead_ -= std::min(typedAhead_, decoded.consumed);
        return interrupt ? Key::breakKey() : decoded.key;
      }
      complete = !readMore(Wait::Briefly);
      continue;
    }
    if (ended_) return Key::breakKey();
    readMore(Wait::Forever);
  }
}

bool FdKeyboard::readMore(Wait wait) {
  events_.aboutToWait();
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
