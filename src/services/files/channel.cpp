#include "services/files/channel.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "services/console/host_stop.h"
#include "services/errors/run_error.h"
#include "services/text/byte_values.h"

namespace swapdoc {

void Channel::readRecord() {
  const std::size_t got = file->read(record());
  ++recordNumber;
  if (got == 0) {
    exhausted_ = true;
    startWindow(nullptr, nullptr);
    return;
  }
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(got), buffer.end(), 0);
  startWindow(buffer.data(), buffer.data() + RECORD_SIZE);
}

void Channel::nextWindow() {
  const std::span<const std::uint8_t> ahead = file->readAhead();
  const std::size_t records = ahead.size() / RECORD_SIZE;
  if (records == 0) {
    readRecord();
    return;
  }
  file->skipReadAhead(records * RECORD_SIZE);
  recordNumber += records;
  startWindow(ahead.data(), ahead.data() + records * RECORD_SIZE);
}

void Channel::findTextEnd() {
  const void* mark = next_ == end_ ? nullptr : std::memchr(next_, EOF_MARK, unread());
  textEnd_ = mark == nullptr ? end_ : static_cast<const std::uint8_t*>(mark);
}

std::size_t Channel::peekData(std::size_t offset, std::span<std::uint8_t> into) {
  // The window first, then what the file holds after it.
  if (into.empty()) return 0;
  std::size_t copied = 0;
  if (offset < unread()) {
    copied = std::min(into.size(), unread() - offset);
    std::memcpy(into.data(), next_ + offset, copied);
  }
  if (copied == into.size() || exhausted_) return copied;
  return copied + file->peek(offset + copied - unread(), into.subspan(copied));
}

std::span<const std::uint8_t> Channel::peekDataInPlace(std::size_t offset,
                                                       std::span<std::uint8_t> scratch) {
  if (scratch.empty()) return {};
  if (offset < unread()) return {next_ + offset, std::min(scratch.size(), unread() - offset)};
  if (exhausted_) return {};
  return file->peekInPlace(offset - unread(), scratch);
}

bool Channel::takeByte(std::uint8_t& byte) {
  if (!textAhead()) {
    // The first end mark is taken and ends the text for good.
    if (!exhausted_) {
      exhausted_ = true;
      startWindow(nullptr, nullptr);
    }
    byte = EOF_MARK;
    return false;
  }
  byte = *next_++;
  return true;
}

void Channel::writeAcrossRecords(std::string_view bytes, std::exception_ptr& stopLater) {
  while (!bytes.empty()) {
    if (validCount == static_cast<int>(RECORD_SIZE)) {
      try {
        writeRecord();
      } catch (const HostStop&) {
        if (!stopLater) stopLater = std::current_exception();
      }
    }
    const std::size_t room = RECORD_SIZE - static_cast<std::size_t>(validCount);
    const std::size_t count = std::min(room, bytes.size());
    std::memcpy(buffer.data() + validCount, bytes.data(), count);
    validCount += static_cast<int>(count);
    bytes.remove_prefix(count);
  }
}

void Channel::writeRecord() {
  validCount = 0;
  try {
    file->write(record());
  } catch (const RunError& error) {
    if (error.number() == errors::DISK_FULL) dead = true;
    throw;
  } catch (const HostStop&) {
    // The host takes the records before it stops.
    ++recordNumber;
    throw;
  }
  ++recordNumber;
}

}  // namespace swapdoc
