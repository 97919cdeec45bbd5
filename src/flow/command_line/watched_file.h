#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "services/files/disk.h"

namespace swapdoc {

// A file as a converter's channel uses it, watched from outside: the bytes
// it has delivered so far, for the progress line, and whether it is the one
// that failed, so that a failure names the right file.
class WatchedFile : public HostFile {
 public:
  // `bytes` may be null: nobody counts them.
  WatchedFile(std::unique_ptr<HostFile> file, std::atomic<std::uint64_t>* bytes, bool& failed)
      : file_(std::move(file)), bytes_(bytes), failed_(failed) {}

  std::size_t read(std::span<std::uint8_t> into) override {
    std::size_t got = 0;
    watch([&] { got = file_->read(into); });
    if (bytes_ != nullptr) bytes_->fetch_add(got, std::memory_order_relaxed);
    return got;
  }
  // What the file holds read ahead is delivered, and counted, as it is
  // taken.
  std::span<const std::uint8_t> readAhead() override { return file_->readAhead(); }
  void skipReadAhead(std::size_t count) override {
    file_->skipReadAhead(count);
    if (bytes_ != nullptr) bytes_->fetch_add(count, std::memory_order_relaxed);
  }
  // A look ahead delivers nothing and raises nothing.
  std::size_t peek(std::size_t offset, std::span<std::uint8_t> into) override {
    return file_->peek(offset, into);
  }
  void write(std::span<const std::uint8_t> records) override {
    watch([&] { file_->write(records); });
  }
  void close() override {
    watch([&] { file_->close(); });
  }
  FileIdentity identity() const override { return file_->identity(); }

 private:
  template <typename Operation>
  void watch(Operation&& operation) {
    try {
      operation();
    } catch (...) {
      failed_ = true;
      throw;
    }
  }

  std::unique_ptr<HostFile> file_;
  std::atomic<std::uint64_t>* bytes_;
  bool& failed_;
};

}  // namespace swapdoc
