#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "services/files/disk.h"

namespace swapdoc::testing {

// Bytes in memory, read at most `piece` at a time; what is written and
// whether it was closed.
class MemoryFile : public HostFile {
 public:
  explicit MemoryFile(std::string data = {}, std::size_t piece = 1 << 20)
      : data_(std::move(data)), piece_(piece) {}
  std::size_t read(std::span<std::uint8_t> into) override {
    const std::size_t count = std::min({into.size(), data_.size() - at_, piece_});
    std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(at_), count, into.begin());
    at_ += count;
    return count;
  }
  std::size_t peek(std::size_t offset, std::span<std::uint8_t> into) override {
    if (offset >= data_.size() - at_) return 0;
    const std::size_t count = std::min(into.size(), data_.size() - at_ - offset);
    std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(at_ + offset), count, into.begin());
    return count;
  }
  void write(std::span<const std::uint8_t> records) override {
    written.append(records.begin(), records.end());
  }
  void close() override { closed = true; }
  FileIdentity identity() const override { return {7, 9}; }

  std::string written;
  bool closed = false;

 private:
  std::string data_;
  std::size_t piece_;
  std::size_t at_ = 0;
};

}  // namespace swapdoc::testing
