#include "services/files/channel.h"

#include <algorithm>
#include <span>

#include "services/errors/run_error.h"

namespace swapdoc {

void Channel::readRecord() {
  const std::size_t got = file->read(record());
  ++recordNumber;
  if (got == 0) {
    exhaust();
    return;
  }
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(got), buffer.begin() + RECORD_SIZE, 0);
  validCount = static_cast<int>(RECORD_SIZE);
  unreadCount = static_cast<int>(RECORD_SIZE);
}

void Channel::writeRecord() {
  validCount = 0;
  try {
    file->write(record());
  } catch (const RunError& error) {
    if (error.number() == errors::DISK_FULL) dead = true;
    throw;
  }
  ++recordNumber;
}

}  // namespace swapdoc
