#include "host/disk_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <limits>

namespace swapdoc::host {

int DiskCalls::lock(int fd) {
  return ::flock(fd, LOCK_EX | LOCK_NB);
}

namespace {

class SystemDiskCalls final : public DiskCalls {
 public:
  ssize_t write(int fd, const void* bytes, std::size_t count) override {
    return ::write(fd, bytes, count);
  }
  int reserve(int fd, off_t offset, off_t length) override {
    return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, length);
  }
  int truncate(int fd, off_t length) override { return ::ftruncate(fd, length); }
  std::uint64_t sizeLimit() override {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
      return std::numeric_limits<std::uint64_t>::max();
    }
    return static_cast<std::uint64_t>(limit.rlim_cur);
  }
};

}  // namespace

DiskCalls& systemDiskCalls() {
  static SystemDiskCalls calls;
  return calls;
}

}  // namespace swapdoc::host
