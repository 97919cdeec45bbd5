#pragma once

#include <cstdint>
#include <vector>

#include "host/host_events.h"
#include "services/files/disk.h"

namespace swapdoc::host {

// An open file, read and written through a buffer far larger than a record
// so that a long conversion costs few system calls. What a user can observe
// is kept: a full disk leaves exactly the whole records that fitted, and
// everything written reaches the file when it is closed, however the run
// ends.
class LinuxFile : public HostFile {
 public:
  static constexpr std::size_t BUFFER_SIZE = 1 << 16;

  enum class Use { Reading, Writing };

  LinuxFile(int fd, Use use, FileIdentity identity, HostEvents* events);
  LinuxFile(const LinuxFile&) = delete;
  LinuxFile& operator=(const LinuxFile&) = delete;
  ~LinuxFile() override;

  std::size_t read(std::span<std::uint8_t> into) override;
  void write(std::span<const std::uint8_t> records) override;
  void close() override;
  FileIdentity identity() const override { return identity_; }

 private:
  void refill();
  void flush();
  [[noreturn]] void failWrite(int error);

  int fd_;
  Use use_;
  FileIdentity identity_;
  HostEvents* events_;
  std::vector<std::uint8_t> buffer_;
  std::size_t start_ = 0;  // reading: the next byte to deliver
  std::size_t end_ = 0;    // reading: bytes in the buffer; writing: bytes waiting
  bool endOfData_ = false;
  std::uint64_t written_ = 0;  // bytes that have reached the file
};

}  // namespace swapdoc::host
