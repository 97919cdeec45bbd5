#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "services/files/file_name.h"

namespace swapdoc {

// Two names that the host takes for one file have the same identity.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// One open file of the host. Failures raise the system's numbers; reading
// and writing may also throw HostStop, writing only once it has taken the
// records.
class HostFile {
 public:
  virtual ~HostFile() = default;
  // The next bytes of the file, as many as `into` holds; fewer only where the
  // data ends. A disk fault raises DISK_MEDIA_ERROR.
  virtual std::size_t read(std::span<std::uint8_t> into) = 0;
  // The bytes read from the file ahead of the reader and not yet delivered:
  // what the next reads deliver without reading the file again. Valid
  // until the file is next used; a file may hold none.
  virtual std::span<const std::uint8_t> readAhead() { return {}; }
  // Delivers the first `count` of those bytes, as reading them would.
  virtual void skipReadAhead(std::size_t count) { static_cast<void>(count); }
  // Copies the bytes that lie `offset` bytes past the next one to deliver
  // into `into`, delivering none, and leaves what readAhead gave valid; the
  // number copied, fewer where the data ends or cannot be read now (the
  // read that reaches such a fault meets it). Raises nothing. A file that
  // is only written, or read only as plain text, shows nothing ahead.
  virtual std::size_t peek(std::size_t offset, std::span<std::uint8_t> into) {
    static_cast<void>(offset);
    static_cast<void>(into);
    return 0;
  }
  // The bytes peek would copy into `scratch`, shown where the file holds
  // them, valid until the file is next used, or else copied there; fewer
  // than it holds where they lie apart in the file, none only where peek
  // would copy none. A look that goes over many bytes so copies none.
  virtual std::span<const std::uint8_t> peekInPlace(std::size_t offset,
                                                    std::span<std::uint8_t> scratch) {
    return scratch.first(peek(offset, scratch));
  }
  // Appends whole records. A full disk raises DISK_FULL and leaves the file
  // closed with every whole record that fitted; other failures raise
  // DEVICE_IO_ERROR, DISK_WRITE_PROTECT or DISK_MEDIA_ERROR.
  virtual void write(std::span<const std::uint8_t> records) = 0;
  // Where the next whole records written would wait in the file's own
  // buffer, as far as they can go there without a call to the host and
  // with no failure possible (the disk has room for them already): bytes
  // put there are not written until wroteInRoom says so. Valid until the
  // file is next used; a file may have no such room.
  virtual std::span<std::uint8_t> writeRoom() { return {}; }
  // The first `count` bytes of that room, whole records, are written, as
  // write() would have written them.
  virtual void wroteInRoom(std::size_t count) { static_cast<void>(count); }
  // Everything written reaches the file, which is then closed; raises as
  // write does, and is closed whatever happens.
  virtual void close() = 0;
  virtual FileIdentity identity() const = 0;
};

// The disk drives of the host. The names they are given are names of disk
// files (Device::Disk).
class Disk {
 public:
  virtual ~Disk() = default;
  // An existing file: FILE_NOT_FOUND when there is none (or it is no file),
  // DISK_NOT_READY for a drive without a disk, DISK_MEDIA_ERROR for a fault.
  virtual std::unique_ptr<HostFile> openExisting(const FileSpec& name) = 0;
  // A new empty file of that name, replacing one that exists;
  // FILE_ALREADY_OPEN when the file is one of `held` (open on another
  // channel) or another run is writing it, and it is left untouched;
  // TOO_MANY_FILES when it cannot be created, DISK_WRITE_PROTECT,
  // DISK_NOT_READY for a drive without a disk.
  virtual std::unique_ptr<HostFile> create(const FileSpec& name,
                                           const std::vector<FileIdentity>& held) = 0;
  // The name fields of the files on a drive that can be opened by typing
  // their names; DISK_NOT_READY for a drive without a disk.
  virtual std::vector<NameField> list(int drive) = 0;
};

}  // namespace swapdoc
