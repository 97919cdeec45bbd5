#include "host/linux_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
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

// Where this file's first byte goes in an output that others may have
// written before (standard output opened for appending, or after a
// command's own output): nothing before it is ever cut or reserved.
std::uint64_t startOffset(int fd, const struct stat& status) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_APPEND) != 0) return static_cast<std::uint64_t>(status.st_size);
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  return at > 0 ? static_cast<std::uint64_t>(at) : 0;
}

}  // namespace

LinuxFile::LinuxFile(int fd, Use use, FileIdentity identity, HostEvents* events, DiskCalls& calls,
                     std::size_t bufferSize)
    : fd_(fd),
      use_(use),
      identity_(identity),
      events_(events),
      calls_(calls),
      buffer_(new std::uint8_t[bufferSize]),
      bufferSize_(bufferSize),
      sizeLimit_(use == Use::Writing ? calls.sizeLimit() : 0) {
  struct stat status {};
  endless_ = use == Use::Writing && ::fstat(fd, &status) == 0 && !S_ISREG(status.st_mode);
  if (use == Use::Writing && !endless_) origin_ = startOffset(fd, status);
  if (use == Use::Writing && endless_) {
    stopLines_ = std::make_unique<ending::WaitingOutput>(fd, buffer_.get());
  }
}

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
      if (endOfData_ && ahead_.empty()) {
        if (watched_) checkUnchanged();
        break;
      }
      refill();
      continue;
    }
    const std::size_t count = std::min(into.size() - delivered, end_ - start_);
    std::memcpy(into.data() + delivered, buffer_.get() + start_, count);
    start_ += count;
    delivered += count;
  }
  return delivered;
}

void LinuxFile::watchForChanges(const struct stat& opened) {
  watched_ = use_ == Use::Reading && S_ISREG(opened.st_mode);
  openedSize_ = static_cast<std::int64_t>(opened.st_size);
  openedSeconds_ = static_cast<std::int64_t>(opened.st_mtim.tv_sec);
  openedNanoseconds_ = static_cast<std::int64_t>(opened.st_mtim.tv_nsec);
}

void LinuxFile::checkUnchanged() {
  watched_ = false;
  struct stat now {};
  if (::fstat(fd_, &now) != 0) return;
  if (static_cast<std::int64_t>(now.st_size) != openedSize_ ||
      static_cast<std::int64_t>(now.st_mtim.tv_sec) != openedSeconds_ ||
      static_cast<std::int64_t>(now.st_mtim.tv_nsec) != openedNanoseconds_) {
    throw FileChanged();
  }
}

std::size_t LinuxFile::peek(std::size_t offset, std::span<std::uint8_t> into) {
  if (use_ != Use::Reading || into.empty()) return 0;
  const std::size_t held = end_ - start_;
  if (offset + into.size() > held + ahead_.size()) holdAhead(offset + into.size() - held);
  std::size_t copied = 0;
  if (offset < held) {
    copied = std::min(into.size(), held - offset);
    std::memcpy(into.data(), buffer_.get() + start_ + offset, copied);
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
    const std::size_t count = std::min(ahead_.size(), bufferSize_);
    std::memcpy(buffer_.get(), ahead_.data(), count);
    ahead_.erase(ahead_.begin(), ahead_.begin() + static_cast<std::ptrdiff_t>(count));
    end_ = count;
    return;
  }
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.get(), bufferSize_);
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
        {records.size(), bufferSize_ - end_, assured_ > at ? assured_ - at : 0}));
    if (count > 0) {
      std::memcpy(buffer_.get() + end_, records.data(), count);
      end_ += count;
      records = records.subspan(count);
      if (stopLines_) stopLines_->setWaiting(end_);
      continue;
    }
    if (endless_) {
      flushLines();
    } else {
      flush();
    }
    if (!reserveStretch()) {
      const std::size_t record = std::min(records.size(), RECORD_SIZE);
      writeThrough(records.first(record));
      records = records.subspan(record);
    }
  }
  // The records are taken; a signal that ends the run now loses none.
  if (events_ != nullptr) events_->poll();
}

// The records the buffer and the reserved room both take, which write()
// would only copy there.
std::span<std::uint8_t> LinuxFile::writeRoom() {
  if (use_ != Use::Writing || fd_ < 0) return {};
  const std::uint64_t at = written_ + end_;
  // Room is asked of the disk as write() would ask for it, but nothing
  // waiting is written: that could fail.
  if (assured_ <= at && end_ == 0) reserveStretch();
  const std::size_t count = static_cast<std::size_t>(
      std::min<std::uint64_t>(bufferSize_ - end_, assured_ > at ? assured_ - at : 0));
  return std::span(buffer_.get() + end_, count / RECORD_SIZE * RECORD_SIZE);
}

bool LinuxFile::reserveStretch() {
  if (endless_) {
    assured_ = written_ + bufferSize_;
    return true;
  }
  if (!canReserve_ || written_ < retryAt_ || written_ < FIRST_RECORDS_THROUGH * RECORD_SIZE) {
    return false;
  }
  const std::uint64_t end = std::min<std::uint64_t>(written_ + bufferSize_, recordsUnderLimit());
  if (end <= written_) return false;
  for (;;) {
    if (calls_.reserve(fd_, at(written_), static_cast<off_t>(end - written_)) == 0) {
      assured_ = end;
      return true;
    }
    if (errno != EINTR) break;
  }
  if (errno == ENOSPC || errno == EDQUOT) {
    // Nearly full: record by record for a stretch, then ask again, since
    // room may have been made meanwhile. Whatever part of the stretch the
    // disk did give goes back, so that the records find it.
    retryAt_ = written_ + bufferSize_;
    [[maybe_unused]] const int ignored = calls_.truncate(fd_, at(written_));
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
  if (origin_ + written_ + record.size() > sizeLimit_) failWrite(EFBIG);
  std::memcpy(buffer_.get(), record.data(), record.size());
  end_ = record.size();
  flush();
}

std::uint64_t LinuxFile::recordsUnderLimit() const {
  if (sizeLimit_ <= origin_) return 0;
  const std::uint64_t room = sizeLimit_ - origin_;
  return room / RECORD_SIZE * RECORD_SIZE;
}

void LinuxFile::releaseReservation() {
  if (assured_ > written_ && !endless_) {
    [[maybe_unused]] const int ignored = calls_.truncate(fd_, at(written_));
  }
  assured_ = written_;
}

void LinuxFile::writeWaiting(std::size_t count) {
  // A file being read has nothing waiting to be written.
  if (use_ == Use::Reading) return;
  const std::size_t waiting = fd_ >= 0 ? count : 0;
  const std::size_t left = fd_ >= 0 ? end_ - count : 0;
  if (waiting == 0) {
    end_ = left;
    return;
  }
  if (stopLines_) stopLines_->beginWrite();
  const WriteOutcome outcome =
      writeAll(fd_, buffer_.get(), waiting, [this](int fd, const void* bytes, std::size_t length) {
        return calls_.write(fd, bytes, length);
      });
  written_ += outcome.written;
  std::memmove(buffer_.get(), buffer_.get() + waiting, left);
  end_ = left;
  if (stopLines_) stopLines_->endWrite(end_);
  // A write that takes nothing finds the disk full.
  if (outcome.written < waiting) failWrite(outcome.error == 0 ? ENOSPC : outcome.error);
}

void LinuxFile::flushLines() {
  const void* last = ::memrchr(buffer_.get(), '\n', end_);
  // A buffer of no line end at all goes whole.
  const std::size_t count =
      last == nullptr
          ? end_
          : static_cast<std::size_t>(static_cast<const std::uint8_t*>(last) - buffer_.get()) + 1;
  writeWaiting(count);
  // Room for a buffer's worth after what stays.
  assured_ = written_ + bufferSize_;
}

// A full disk closes the file with every whole record that fitted; any
// other failure leaves it open.
void LinuxFile::failWrite(int error) {
  const ErrorNumber number = writeErrorNumber(error);
  if (number == errors::DISK_FULL) {
    const std::uint64_t whole = written_ / RECORD_SIZE * RECORD_SIZE;
    [[maybe_unused]] const int ignored = calls_.truncate(fd_, at(whole));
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
