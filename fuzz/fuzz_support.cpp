#include "fuzz_support.h"

#include <algorithm>
#include <cstring>

#include "host/linux_disk.h"
#include "services/errors/run_error.h"

namespace swapdoc::fuzzing {

namespace {

class MemoryFile : public HostFile {
 public:
  MemoryFile(std::string* contents, FileIdentity identity)
      : contents_(contents), identity_(identity) {}

  std::size_t read(std::span<std::uint8_t> into) override {
    const std::size_t count = std::min(into.size(), contents_->size() - at_);
    std::memcpy(into.data(), contents_->data() + at_, count);
    at_ += count;
    return count;
  }
  // What a host that reads 320 bytes at a time would hold: windows of whole
  // records and pieces of one at their ends, wherever those fall.
  std::span<const std::uint8_t> readAhead() override {
    constexpr std::size_t READ_SIZE = 320;
    const std::size_t end = std::min(contents_->size(), (at_ / READ_SIZE + 1) * READ_SIZE);
    return {reinterpret_cast<const std::uint8_t*>(contents_->data()) + at_, end - at_};
  }
  void skipReadAhead(std::size_t count) override { at_ += count; }
  std::size_t peek(std::size_t offset, std::span<std::uint8_t> into) override {
    if (into.empty() || offset >= contents_->size() - at_) return 0;
    const std::size_t count = std::min(into.size(), contents_->size() - at_ - offset);
    std::memcpy(into.data(), contents_->data() + at_ + offset, count);
    return count;
  }
  void write(std::span<const std::uint8_t> records) override {
    contents_->append(reinterpret_cast<const char*>(records.data()), records.size());
  }
  void close() override {}
  FileIdentity identity() const override { return identity_; }

 private:
  std::string* contents_;
  FileIdentity identity_;
  std::size_t at_ = 0;
};

FileIdentity identityOf(const std::map<std::string, std::string>& files, const std::string& name) {
  return {1, static_cast<std::uint64_t>(std::distance(files.begin(), files.find(name)) + 1)};
}

}  // namespace

std::unique_ptr<HostFile> MemoryDisk::openExisting(const FileSpec& name) {
  if (name.drive != CURRENT_DRIVE && name.drive != host::LinuxDisk::DRIVE_C)
    raiseError(errors::DISK_NOT_READY);
  const std::string hostName = host::hostNameOf(name.nameField);
  const auto found = files_.find(hostName);
  if (found == files_.end()) raiseError(errors::FILE_NOT_FOUND);
  return std::make_unique<MemoryFile>(&found->second, identityOf(files_, hostName));
}

std::unique_ptr<HostFile> MemoryDisk::create(const FileSpec& name,
                                             const std::vector<FileIdentity>& held) {
  if (name.drive != CURRENT_DRIVE && name.drive != host::LinuxDisk::DRIVE_C)
    raiseError(errors::DISK_NOT_READY);
  const std::string hostName = host::hostNameOf(name.nameField);
  if (hostName.empty()) raiseError(errors::TOO_MANY_FILES);
  if (files_.count(hostName) != 0 &&
      std::find(held.begin(), held.end(), identityOf(files_, hostName)) != held.end()) {
    raiseError(errors::FILE_ALREADY_OPEN);
  }
  files_[hostName].clear();
  return std::make_unique<MemoryFile>(&files_[hostName], identityOf(files_, hostName));
}

std::vector<NameField> MemoryDisk::list(int) {
  return {};
}

}  // namespace swapdoc::fuzzing
