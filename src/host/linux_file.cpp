#include "host/linux_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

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

LinuxFile::LinuxFile(int fd, Use use, FileIdentity identity, HostEvents* events)
    : fd_(fd), use_(use), identity_(identity), events_(events), buffer_(BUFFER_SIZE) {}

LinuxFile::~LinuxFile() {
  if (fd_ < 0) return;
  // Closing was cut short (a signal ended the run): what was written still
  // goes to the file.
  try {
    flush();
  } catch (const RunError&) {
  }
  if (fd_ >= 0) ::close(fd_);
}

std::size_t LinuxFile::read(std::span<std::uint8_t> into) {
  std::size_t delivered = 0;
  while (delivered < into.size()) {
    if (start_ == end_) {
      if (endOfData_) break;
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

void LinuxFile::refill() {
  if (events_ != nullptr) events_->poll();
  start_ = 0;
  end_ = 0;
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
    if (end_ == buffer_.size()) flush();
    const std::size_t count = std::min(records.size(), buffer_.size() - end_);
    std::memcpy(buffer_.data() + end_, records.data(), count);
    end_ += count;
    records = records.subspan(count);
  }
  // The records are taken; a signal that ends the run now loses none.
  if (events_ != nullptr) events_->poll();
}

void LinuxFile::flush() {
  // A file being read has nothing waiting to be written.
  if (use_ == Use::Reading) return;
  std::size_t done = 0;
  while (done < end_ && fd_ >= 0) {
    const ssize_t put = ::write(fd_, buffer_.data() + done, end_ - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
      written_ += static_cast<std::uint64_t>(put);
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else {
      end_ = 0;
      failWrite(put == 0 ? ENOSPC : errno);
    }
  }
  end_ = 0;
}

// A full disk closes the file with every whole record that fitted; any
// other failure leaves it open.
void LinuxFile::failWrite(int error) {
  const ErrorNumber number = writeErrorNumber(error);
  if (number == errors::DISK_FULL) {
    const std::uint64_t whole = written_ / RECORD_SIZE * RECORD_SIZE;
    [[maybe_unused]] const int ignored = ::ftruncate(fd_, static_cast<off_t>(whole));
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
  const int result = ::close(fd_);
  fd_ = -1;
  if (result != 0 && errno != EINTR) raiseError(writeErrorNumber(errno));
}

}  // namespace swapdoc::host
