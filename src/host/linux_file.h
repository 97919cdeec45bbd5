#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include <sys/stat.h>

#include "host/disk_calls.h"
#include "host/host_events.h"
#include "host/run_ending.h"
#include "services/files/disk.h"

namespace swapdoc::host {

// An open file, read and written through a buffer far larger than a record
// so that a long conversion costs few system calls. What a user can observe
// is kept: a record that does not fit fails as it is written, so the report
// names the statement that wrote it; a full disk leaves exactly the whole
// records that fitted; and everything written reaches the file when it is
// closed, however the run ends.
//
// Records wait in the buffer only where room for them is known to be there:
// before the buffer takes a stretch of records, the disk is asked to reserve
// room for the whole stretch, which is also kept within the host's file-size
// limit. Where the disk refuses (it is nearly full) or cannot reserve at all,
// each record is written through at once. So are a file's first few
// records: a file of a few records never reserves room, only to give it
// back when it is closed, which costs the file system more than the writes.
// Every offset counts from where the file's own bytes begin, so that what
// others wrote before them (an output opened for appending) is never cut.
// What is no regular file (a pipe, a terminal, the null device) has no disk
// to fill and no size limit: its buffer is written whenever it is full.
// A file that changed while it was read.
class FileChanged : public std::runtime_error {
 public:
  FileChanged() : std::runtime_error("file changed as it was read") {}
};

class LinuxFile : public HostFile {
 public:
  static constexpr std::size_t BUFFER_SIZE = 1 << 16;
  static constexpr std::uint64_t FIRST_RECORDS_THROUGH = 8;

  enum class Use { Reading, Writing };

  // `bufferSize`, whole records, is for tests that want many stretches.
  LinuxFile(int fd, Use use, FileIdentity identity, HostEvents* events,
            DiskCalls& calls = systemDiskCalls(), std::size_t bufferSize = BUFFER_SIZE);
  LinuxFile(const LinuxFile&) = delete;
  LinuxFile& operator=(const LinuxFile&) = delete;
  ~LinuxFile() override;

  // A file read to its end that is not as it was when opened (cut short,
  // grown or written meanwhile) raises FileChanged there, so that what was
  // read is not taken for the file; for the files the command line reads.
  void watchForChanges(const struct stat& opened);

  std::size_t read(std::span<std::uint8_t> into) override;
  std::span<const std::uint8_t> readAhead() override {
    if (use_ != Use::Reading) return {};
    return std::span(buffer_.get() + start_, end_ - start_);
  }
  void skipReadAhead(std::size_t count) override { start_ += count; }
  // Past the buffer, the bytes looked at are read once into a store of
  // their own and delivered from there: a pipe cannot be read twice. So a
  // look ahead costs at most its own length in memory.
  std::size_t peek(std::size_t offset, std::span<std::uint8_t> into) override;
  void write(std::span<const std::uint8_t> records) override;
  std::span<std::uint8_t> writeRoom() override;
  void wroteInRoom(std::size_t count) override {
    end_ += count;
    if (stopLines_) stopLines_->setWaiting(end_);
  }
  void close() override;
  FileIdentity identity() const override { return identity_; }

 private:
  void refill();
  void checkUnchanged();
  // Reads on past the buffer until `count` bytes wait there, as far as the
  // data goes and can be read.
  void holdAhead(std::size_t count);
  void flush() { writeWaiting(end_); }
  // The first `count` waiting bytes go to the file, the rest stay waiting.
  void writeWaiting(std::size_t count);
  // A stream's buffer goes up to its last line end, so that what reaches
  // the stream ends with a whole line.
  void flushLines();
  // Room for the records from the file's end on, a buffer's worth at most
  // and none past the size limit; false when the disk gave none.
  bool reserveStretch();
  void writeThrough(std::span<const std::uint8_t> record);
  // The whole records of this file that the size limit lets it hold.
  std::uint64_t recordsUnderLimit() const;
  // The file's offset of its `count`th byte.
  off_t at(std::uint64_t count) const { return static_cast<off_t>(origin_ + count); }
  // Reserved room past the file's end goes back to the disk.
  void releaseReservation();
  [[noreturn]] void failWrite(int error);

  int fd_;
  Use use_;
  FileIdentity identity_;
  HostEvents* events_;
  DiskCalls& calls_;
  // Not cleared when made: no byte of it is read before it is filled.
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t bufferSize_;
  std::size_t start_ = 0;            // reading: the next byte to deliver
  std::size_t end_ = 0;              // reading: bytes in the buffer; writing: bytes waiting
  std::vector<std::uint8_t> ahead_;  // reading: bytes read for a look ahead, after the buffer's
  bool endOfData_ = false;
  bool watched_ = false;  // reading: checkUnchanged at the end, once
  std::int64_t openedSize_ = 0;
  std::int64_t openedSeconds_ = 0;
  std::int64_t openedNanoseconds_ = 0;
  std::uint64_t sizeLimit_;    // the host's file-size limit, read at the open
  std::uint64_t origin_ = 0;   // where the file's first byte went: others wrote before it
  std::uint64_t written_ = 0;  // bytes that have reached the file
  std::uint64_t assured_ = 0;  // the file has room reserved up to here
  std::uint64_t retryAt_ = 0;  // after a refusal, no reservation before here
  bool canReserve_ = true;
  bool endless_ = false;  // no regular file: never full
  // A stream's: its whole lines go out at a stop.
  std::unique_ptr<ending::WaitingOutput> stopLines_;
};

}  // namespace swapdoc::host
