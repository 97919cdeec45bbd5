#pragma once

#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "host/disk_calls.h"
#include "support/filling_disk_calls.h"

namespace swapdoc::testing {

// A disk in memory for the one file written through it: room for only so
// many bytes, or none reserved at all, and a file-size limit, as
// FillingDiskCalls has them over the real file system, without its cost.
class MemoryDiskCalls : public host::DiskCalls {
 public:
  std::string data;
  std::optional<std::uint64_t> room;  // none: no end
  bool canReserve = true;
  std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();

  ssize_t write(int, const void* bytes, std::size_t count) override {
    const std::uint64_t at = data.size();
    const std::uint64_t end =
        std::min(limit, room.value_or(std::numeric_limits<std::uint64_t>::max()));
    if (at + count > end) {
      if (at >= end) {
        errno = at >= limit ? EFBIG : ENOSPC;
        return -1;
      }
      count = static_cast<std::size_t>(end - at);
    }
    data.append(static_cast<const char*>(bytes), count);
    return static_cast<ssize_t>(count);
  }
  int reserve(int, off_t offset, off_t length) override {
    return reserveWithin(room, canReserve, offset, length);
  }
  int truncate(int, off_t length) override {
    if (static_cast<std::uint64_t>(length) < data.size())
      data.resize(static_cast<std::size_t>(length));
    return 0;
  }
  std::uint64_t sizeLimit() override { return limit; }
};

}  // namespace swapdoc::testing
