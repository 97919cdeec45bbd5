#pragma once

#include <cstddef>
#include <cstdint>

#include <sys/types.h>

namespace swapdoc::host {

// The system calls by which an output file learns whether the disk has room:
// the write itself, a reservation of room ahead of it, the cut back to whole
// records, and the largest size the host lets a file grow to; and the lock
// that keeps a second writer out of it. Behind an interface so that a test or
// a fuzzer can give the file layer a disk that fills at any byte it likes.
class DiskCalls {
 public:
  virtual ~DiskCalls() = default;
  // As write(2): the bytes written, or -1 with errno set.
  virtual ssize_t write(int fd, const void* bytes, std::size_t count) = 0;
  // Room for the bytes from `offset` on, `length` of them, without changing
  // the file's length: 0, or -1 with errno set (EOPNOTSUPP and the like
  // where the file system cannot reserve).
  virtual int reserve(int fd, off_t offset, off_t length) = 0;
  // As ftruncate(2); also gives back any room reserved past `length`.
  virtual int truncate(int fd, off_t length) = 0;
  // The file-size limit (RLIMIT_FSIZE) in bytes; UINT64_MAX for none.
  virtual std::uint64_t sizeLimit() = 0;
  // As flock(fd, LOCK_EX | LOCK_NB): 0, or -1 with errno set (EWOULDBLOCK
  // while another open file holds the lock, ENOLCK and the like where the
  // file system cannot lock). The real call unless a disk says otherwise.
  virtual int lock(int fd);
};

// The calls as Linux makes them.
DiskCalls& systemDiskCalls();

}  // namespace swapdoc::host
