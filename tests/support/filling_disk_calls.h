#pragma once

#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>

#include <unistd.h>

#include "host/disk_calls.h"

namespace swapdoc::testing {

// A reservation on a disk of `room` bytes (none: no end) that can reserve
// or cannot at all, as fallocate answers it.
inline int reserveWithin(const std::optional<std::uint64_t>& room, bool canReserve, off_t offset,
                         off_t length) {
  if (!canReserve) {
    errno = EOPNOTSUPP;
    return -1;
  }
  if (room && static_cast<std::uint64_t>(offset + length) > *room) {
    errno = ENOSPC;
    return -1;
  }
  return 0;
}

// A disk with room for only so many bytes of each file written through it,
// over the real file system: a reservation past that room is refused, and a
// write that runs out of room writes what fits and then fails, as a real
// disk's does. It can also be a disk that cannot reserve at all, and have a
// file-size limit. It counts the calls made of it.
class FillingDiskCalls : public host::DiskCalls {
 public:
  static constexpr std::uint64_t NO_LIMIT = std::numeric_limits<std::uint64_t>::max();

  std::optional<std::uint64_t> room;  // none: as much as the real disk has
  bool canReserve = true;
  std::uint64_t limit = NO_LIMIT;
  int writes = 0;
  int reservations = 0;
  bool crossedLimit = false;  // a write was asked to go past the limit

  ssize_t write(int fd, const void* bytes, std::size_t count) override {
    ++writes;
    const auto at = static_cast<std::uint64_t>(::lseek(fd, 0, SEEK_CUR));
    if (at + count > limit) {
      crossedLimit = true;
      return refuse(at, limit, EFBIG, fd, bytes, count);
    }
    if (room && at + count > *room) return refuse(at, *room, ENOSPC, fd, bytes, count);
    return ::write(fd, bytes, count);
  }

  int reserve(int, off_t offset, off_t length) override {
    ++reservations;
    return reserveWithin(room, canReserve, offset, length);
  }

  int truncate(int fd, off_t length) override { return ::ftruncate(fd, length); }
  std::uint64_t sizeLimit() override { return limit; }

 private:
  // What fits before `end` is written; past it the write fails.
  static ssize_t refuse(std::uint64_t at, std::uint64_t end, int error, int fd, const void* bytes,
                        std::size_t count) {
    if (at < end) return ::write(fd, bytes, std::min<std::uint64_t>(count, end - at));
    errno = error;
    return -1;
  }
};

}  // namespace swapdoc::testing
