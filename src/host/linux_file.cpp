#include "host/linux_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "host/write_all.h"
#include "services/errors/run_error.h"
#include "services/files/channel.h"

namespace swapdoc::host {

namespace {

ErrorNumber writeErrorNumber(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return errors::DISK_FULL;
    case EROFS:
      return errors::DISK_WRITE_PROTECT;
    case EIO:
      return errors::DISK_MEDIA_ERROR;
    default:
      return errors::DEVICE_IO_ERROR;
  }
}

}  // namespace

LinuxFile::LinuxFile(int fd, Use use, FileIdentity identity, HostEvents* events, DiskCalls& calls)
    : fd_(fd),
      use_(use),
      identity_(identity),
      events_(events),
      calls_(calls),
      buffer_(BUFFER_SIZE),
      sizeLimit_(use == Use::Writing ? calls.sizeLimit() : 0) {}

LinuxFile::~LinuxFile() {
  if (fd_ < 0) return;
  // Closing was cut short (a signal ended the run): what was written still
  // goes to the file.
  try {
    flush();
  } catch (const RunError&) {
  }
  if (fd_ >= 0) {
    releaseReservation();
    ::close(fd_);
  }
}

std::size_t LinuxFile::read(std::span<std::uint8_t> into) {
  std::size_t delivered = 0;
  while (delivered < into.size()) {
    if (start_ == end_) {
      if (endOfData_ && ahead_.empty()) break;
      refill();
      continue;
    }
    const std::size_t count = std::min(into.size() - delivered, end_ - start_);
    std::memcpy(into.data() + delivered, buffer_.data() + start_, count);
    start_ += count;
    delivered += count;
  }
  return delivered;
}

std::size_t LinuxFile::peek(std::size_t offset, std::span<std::uint8_t> into) {
  if (use_ != Use::Reading || into.empty()) return 0;
  const std::size_t held = end_ - start_;
  if (offset + into.size() > held + ahead_.size()) holdAhead(offset + into.size() - held);
  std::size_t copied = 0;
  if (offset < held) {
    copied = std::min(into.size(), held - offset);
    std::memcpy(into.data(), buffer_.data() + start_ + offset, copied);
  }
  const std::size_t from = offset + copied - held;
  if (copied < into.size() && from < ahead_.size()) {
    const std::size_t count = std::min(into.size() - copied, ahead_.size() - from);
    std::memcpy(into.data() + copied, ahead_.data() + from, count);
    copied += count;
  }
  return copied;
}

void LinuxFile::holdAhead(std::size_t count) {
  // A few pages at a time, so that a look that goes on step by step costs
  // few reads.
  constexpr std::size_t STEP = 1 << 12;
  while (ahead_.size() < count && !endOfData_) {
    const std::size_t had = ahead_.size();
    ahead_.resize((count + STEP - 1) / STEP * STEP);
    const ssize_t got = ::read(fd_, ahead_.data() + had, ahead_.size() - had);
    const int error = errno;
    ahead_.resize(had + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got == 0) endOfData_ = true;
    // A fault is left for the read that needs these bytes.
    if (got < 0 && error != EINTR) return;
  }
}

void LinuxFile::refill() {
  if (events_ != nullptr) events_->poll();
  start_ = 0;
  end_ = 0;
  if (!ahead_.empty()) {
    const std::size_t count = std::min(ahead_.size(), buffer_.size());
    std::memcpy(buffer_.data(), ahead_.data(), count);
    ahead_.erase(ahead_.begin(), ahead_.begin() + static_cast<std::ptrdiff_t>(count));
    end_ = count;
    return;
  }
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got > 0) {
      end_ = static_cast<std::size_t>(got);
      return;
    }
    if (got == 0) {
      endOfData_ = true;
      return;
    }
    if (errno != EINTR) raiseError(errors::DISK_MEDIA_ERROR);
  }
}

void LinuxFile::write(std::span<const std::uint8_t> records) {
  while (!records.empty()) {
    // As many records as the buffer and the reserved room both take.
    const std::uint64_t at = written_ + end_;
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(
        {records.size(), buffer_.size() - end_, assured_ > at ? assured_ - at : 0}));
    if (count > 0) {
      std::memcpy(buffer_.data() + end_, records.data(), count);
      end_ += count;
      records = records.subspan(count);
      continue;
    }
    flush();
    if (!reserveStretch()) {
      const std::size_t record = std::min(records.size(), RECORD_SIZE);
      writeThrough(records.first(record));
      records = records.subspan(record);
    }
  }
  // The records are taken; a signal that ends the run now loses none.
  if (events_ != nullptr) events_->poll();
}

bool LinuxFile::reserveStretch() {
  if (!canReserve_ || written_ < retryAt_) return false;
  const std::uint64_t end =
      std::min<std::uint64_t>(written_ + BUFFER_SIZE, sizeLimit_ / RECORD_SIZE * RECORD_SIZE);
  if (end <= written_) return false;
  for (;;) {
    if (calls_.reserve(fd_, static_cast<off_t>(written_), static_cast<off_t>(end - written_)) ==
        0) {
      assured_ = end;
      return true;
    }
    if (errno != EINTR) break;
  }
  if (errno == ENOSPC || errno == EDQUOT) {
    // Nearly full: record by record for a stretch, then ask again, since
    // room may have been made meanwhile. Whatever part of the stretch the
    // disk did give goes back, so that the records find it.
    retryAt_ = written_ + BUFFER_SIZE;
    [[maybe_unused]] const int ignored = calls_.truncate(fd_, static_cast<off_t>(written_));
  } else {
    // This file system cannot reserve.
    canReserve_ = false;
  }
  return false;
}

// One record straight to the file, so that a failure is this record's. One
// that would cross the size limit is refused before it is written, as the
// host would refuse it, and so without the host's signal for it.
void LinuxFile::writeThrough(std::span<const std::uint8_t> record) {
  if (written_ + record.size() > sizeLimit_) failWrite(EFBIG);
  std::memcpy(buffer_.data(), record.data(), record.size());
  end_ = record.size();
  flush();
}

void LinuxFile::releaseReservation() {
  if (assured_ > written_) {
    [[maybe_unused]] const int ignored = calls_.truncate(fd_, static_cast<off_t>(written_));
  }
  assured_ = written_;
}

void LinuxFile::flush() {
  // A file being read has nothing waiting to be written.
  if (use_ == Use::Reading) return;
  const std::size_t waiting = fd_ >= 0 ? end_ : 0;
  end_ = 0;
  if (waiting == 0) return;
  const WriteOutcome outcome =
      writeAll(fd_, buffer_.data(), waiting, [this](int fd, const void* bytes, std::size_t count) {
        return calls_.write(fd, bytes, count);
      });
  written_ += outcome.written;
  // A write that takes nothing finds the disk full.
  if (outcome.written < waiting) failWrite(outcome.error == 0 ? ENOSPC : outcome.error);
}

// A full disk closes the file with every whole record that fitted; any
// other failure leaves it open.
void LinuxFile::failWrite(int error) {
  const ErrorNumber number = writeErrorNumber(error);
  if (number == errors::DISK_FULL) {
    const std::uint64_t whole = written_ / RECORD_SIZE * RECORD_SIZE;
    [[maybe_unused]] const int ignored = calls_.truncate(fd_, static_cast<off_t>(whole));
    ::close(fd_);
    fd_ = -1;
  }
  raiseError(number);
}

void LinuxFile::close() {
  if (fd_ < 0) return;
  try {
    flush();
  } catch (const RunError&) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    throw;
  }
  releaseReservation();
  const int result = ::close(fd_);
  fd_ = -1;
  if (result != 0 && errno != EINTR) raiseError(writeErrorNumber(errno));
}

}  // namespace swapdoc::host
