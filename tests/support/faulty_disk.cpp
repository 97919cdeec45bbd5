#include "support/faulty_disk.h"

#include <algorithm>

#include "services/errors/run_error.h"
#include "services/files/channel.h"

namespace swapdoc::testing {

class FaultyFile : public HostFile {
 public:
  FaultyFile(std::unique_ptr<HostFile> inner, FaultyDisk& disk)
      : inner_(std::move(inner)), disk_(disk) {}

  std::size_t read(std::span<std::uint8_t> into) override {
    if (disk_.readFault_ && disk_.read_ == *disk_.readFault_) raiseError(disk_.readError_);
    ++disk_.read_;
    return inner_->read(into);
  }

  // Records read ahead count as read; with a read fault to come, each
  // record is read by itself so that the fault falls on its own record.
  std::span<const std::uint8_t> readAhead() override {
    if (disk_.readFault_) return {};
    return inner_->readAhead();
  }
  void skipReadAhead(std::size_t count) override {
    disk_.read_ += static_cast<long>(count / RECORD_SIZE);
    inner_->skipReadAhead(count);
  }

  // A look ahead stops at the record that is to fail, leaving the fault to
  // the read of it.
  std::size_t peek(std::size_t offset, std::span<std::uint8_t> into) override {
    if (disk_.readFault_) {
      const long before = std::max(0L, *disk_.readFault_ - disk_.read_);
      const std::size_t sound = static_cast<std::size_t>(before) * RECORD_SIZE;
      if (offset >= sound) return 0;
      into = into.first(std::min(into.size(), sound - offset));
    }
    return inner_->peek(offset, into);
  }

  void write(std::span<const std::uint8_t> records) override {
    for (std::size_t at = 0; at < records.size(); at += RECORD_SIZE) {
      if (disk_.writeFault_ && disk_.written_ == *disk_.writeFault_) {
        if (disk_.writeError_ == errors::DISK_FULL && !closed_) {
          closed_ = true;
          inner_->close();
        }
        raiseError(disk_.writeError_);
      }
      inner_->write(records.subspan(at, RECORD_SIZE));
      ++disk_.written_;
    }
  }

  void close() override {
    if (!closed_) inner_->close();
    closed_ = true;
  }

  FileIdentity identity() const override { return inner_->identity(); }

 private:
  std::unique_ptr<HostFile> inner_;
  FaultyDisk& disk_;
  bool closed_ = false;
};

std::unique_ptr<HostFile> FaultyDisk::openExisting(const FileSpec& name) {
  return std::make_unique<FaultyFile>(inner_.openExisting(name), *this);
}

std::unique_ptr<HostFile> FaultyDisk::create(const FileSpec& name,
                                             const std::vector<FileIdentity>& held) {
  if (createError_) raiseError(*createError_);
  return std::make_unique<FaultyFile>(inner_.create(name, held), *this);
}

}  // namespace swapdoc::testing
