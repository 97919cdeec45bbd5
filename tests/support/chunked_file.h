#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "services/files/disk.h"

namespace swapdoc::testing {

// A file read as the host reads one through its buffer, as a pipe would
// fill it: each refill takes the next of `chunks` bytes (the last size over
// and over), what is in the buffer is offered read ahead, and what lies
// past it can be looked at.
class ChunkedFile : public HostFile {
 public:
  ChunkedFile(std::string data, std::vector<std::size_t> chunks)
      : data_(std::move(data)), chunks_(std::move(chunks)) {}

  std::size_t read(std::span<std::uint8_t> into) override {
    std::size_t delivered = 0;
    while (delivered < into.size()) {
      if (start_ == buffer_.size()) {
        if (!refill()) break;
        continue;
      }
      const std::size_t count = std::min(into.size() - delivered, buffer_.size() - start_);
      std::memcpy(into.data() + delivered, buffer_.data() + start_, count);
      start_ += count;
      delivered += count;
    }
    return delivered;
  }
  std::span<const std::uint8_t> readAhead() override { return std::span(buffer_).subspan(start_); }
  void skipReadAhead(std::size_t count) override { start_ += count; }
  // Everything after the buffer is there to look at, as the host's file
  // holds what it reads ahead.
  std::size_t peek(std::size_t offset, std::span<std::uint8_t> into) override {
    const std::size_t from = at_ - (buffer_.size() - start_) + offset;
    if (from >= data_.size()) return 0;
    const std::size_t count = std::min(into.size(), data_.size() - from);
    std::memcpy(into.data(), data_.data() + from, count);
    return count;
  }
  void write(std::span<const std::uint8_t>) override {}
  void close() override {}
  FileIdentity identity() const override { return {3, 5}; }

 private:
  bool refill() {
    if (at_ == data_.size()) return false;
    const std::size_t chunk = std::max<std::size_t>(
        1, chunks_.empty() ? 1 << 16 : chunks_[std::min(next_, chunks_.size() - 1)]);
    ++next_;
    const std::size_t count = std::min(chunk, data_.size() - at_);
    buffer_.assign(data_.begin() + static_cast<std::ptrdiff_t>(at_),
                   data_.begin() + static_cast<std::ptrdiff_t>(at_ + count));
    at_ += count;
    start_ = 0;
    return true;
  }

  std::string data_;
  std::vector<std::size_t> chunks_;
  std::size_t next_ = 0;
  std::size_t at_ = 0;
  std::vector<std::uint8_t> buffer_;
  std::size_t start_ = 0;
};

}  // namespace swapdoc::testing
