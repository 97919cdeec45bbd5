#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "services/files/disk.h"

namespace swapdoc::host {

// A Linux text file read as its DOS twin: a CR comes before every LF that
// does not follow one, so that an LF alone ends a line as CR LF does, and
// the data ends with the end mark a DOS text ends with, unless it holds one
// already. Without it the zero bytes that complete the last record would
// read as text, and how much of them would depend on the length.
// Everything else passes unchanged.
class DosTwinReader : public HostFile {
 public:
  explicit DosTwinReader(std::unique_ptr<HostFile> file);

  std::size_t read(std::span<std::uint8_t> into) override;
  // The twin of what has been read of the file and not yet delivered.
  std::span<const std::uint8_t> readAhead() override {
    return std::span(twin_).subspan(start_, end_ - start_);
  }
  void skipReadAhead(std::size_t count) override { start_ += count; }
  void write(std::span<const std::uint8_t> records) override { file_->write(records); }
  void close() override { file_->close(); }
  FileIdentity identity() const override { return file_->identity(); }

 private:
  bool fill();

  std::unique_ptr<HostFile> file_;
  std::vector<std::uint8_t> buffer_;  // what the file gave
  std::vector<std::uint8_t> twin_;    // its twin, from start_ to end_ still to deliver
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  bool dataEnded_ = false;
  bool afterCr_ = false;
  bool endMarked_ = false;  // the data holds an end mark, or one has gone out
};

// DOS text written as a Linux text file: CR LF becomes LF, the end mark and
// the record filler after it are left out, and bytes 128 to 255 become
// their PC characters in UTF-8. A CR without an LF after it stays. Its room
// for records is as much as the file under it is sure to take once they
// are changed so.
class LinuxTextWriter : public HostFile {
 public:
  explicit LinuxTextWriter(std::unique_ptr<HostFile> file) : file_(std::move(file)) {}

  std::size_t read(std::span<std::uint8_t> into) override { return file_->read(into); }
  void write(std::span<const std::uint8_t> records) override;
  std::span<std::uint8_t> writeRoom() override;
  void wroteInRoom(std::size_t count) override;
  void close() override;
  FileIdentity identity() const override { return file_->identity(); }

 private:
  char* translate(std::span<const std::uint8_t> records, char* out);
  void put(std::string_view bytes);

  std::unique_ptr<HostFile> file_;
  std::string text_;
  std::vector<std::uint8_t> staged_;  // records written in the room
  bool crHeld_ = false;
  bool ended_ = false;
};

}  // namespace swapdoc::host
