#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "services/files/disk.h"
#include "services/files/file_name.h"
#include "services/files/stop_bytes.h"
#include "services/text/byte_values.h"

namespace swapdoc {

constexpr std::size_t RECORD_SIZE = 128;

enum class ChannelMode : std::uint8_t { Input, Output };

// How a scan of an input channel ended.
enum class ScanEnd : std::uint8_t {
  Stop,     // the next byte is a stop byte, left untaken
  Count,    // as many bytes as asked were taken
  TextEnd,  // no text is left (a scan of data: no byte at all)
  Paused,   // every byte the channel had at hand is taken; more may follow
};

// The bytes a scan took, valid until the channel is next used, and why it
// ended.
struct Scanned {
  std::span<const std::uint8_t> bytes;
  ScanEnd end;
};

// One open channel: the file it holds and the one record it buffers.
//
// Input is taken from a window of unread bytes: the rest of the record last
// read into the buffer, or whole records that the host has read ahead and
// holds, which are taken record by record exactly as reading each into the
// buffer would take them, without a read of the file. When the window is
// used up the next record is read into the buffer, and so the file is read,
// and its errors raised, at the same statements as record by record.
// Nothing outside the channel knows where in the window the text stands.
struct Channel {
  int number = 0;
  ChannelMode mode = ChannelMode::Input;
  Device device = Device::Disk;
  // All zero when the channel is made and never cleared afterwards: the
  // bytes after an output file's end mark are what stood there before.
  std::array<std::uint8_t, RECORD_SIZE> buffer{};
  // Output: bytes of the buffer added since the last record was written.
  int validCount = 0;
  // The next record to read or write, counted from 0.
  std::uint64_t recordNumber = 0;
  // A failed open or a full disk leaves the record in the list but the
  // channel counts as not open.
  bool dead = false;
  std::unique_ptr<HostFile> file;
  FileIdentity identity;

  bool isDisk() const { return device == Device::Disk; }

  // Input. The text ends at the first end mark or where the data ends;
  // the data only where the data ends.
  //
  // The next record of an input file; a record with no data at its first
  // byte exhausts the text, a short one reads as completed with zero bytes.
  void readRecord();
  // True when no text is left; an end mark next is not taken.
  bool atTextEnd() { return !textAhead(); }
  // True when no byte at all is left: an end mark is a byte like any other.
  bool atDataEnd() { return !dataAhead(); }
  // The next byte of text; false at the end, which delivers the end mark.
  // Taking the first end mark exhausts the text.
  bool takeByte(std::uint8_t& byte);
  // Text up to the first stop byte, the end of the text or `most` bytes;
  // an end mark always stops it as the end.
  Scanned scanText(const StopBytes& stops, std::size_t most) { return scan(stops, most, true); }
  // The bytes before a CR (a byte that is one with the bits of `fold`) that
  // comes within `most` bytes of text at hand, after none of `stops` (which
  // hold it), with the byte after it at hand as well, when `accept` takes
  // them: taken, with the CR. Otherwise nothing is taken.
  template <typename Accept>
  std::optional<std::span<const std::uint8_t>> takeBeforeCr(const StopBytes& stops,
                                                            std::size_t most, std::uint8_t fold,
                                                            Accept accept);
  // All the text at hand: the window's bytes before its first end mark,
  // none of them taken, valid until the channel is next used. Nothing is
  // read from the file.
  std::span<const std::uint8_t> heldText() {
    if (textEnd_ == nullptr || textEnd_ < next_) findTextEnd();
    return {next_, textEnd_};
  }
  // Takes the first `count` bytes of heldText(), as reading them would.
  void takeHeld(std::size_t count) { next_ += count; }
  // The next byte, taken when it is at hand and is `byte`.
  bool takeIfNext(std::uint8_t byte) {
    if (next_ == end_ || *next_ != byte) return false;
    ++next_;
    return true;
  }
  // Data up to the first stop byte, the end of the data or `most` bytes.
  Scanned scanData(const StopBytes& stops, std::size_t most) { return scan(stops, most, false); }
  // Copies the data that lies `offset` bytes past the next byte into
  // `into`, taking none, and reading nothing into the channel: a look
  // ahead raises no fault, which stays for the read that reaches it. The
  // number copied: fewer where the file ends (the zeros that complete its
  // last record may be left out) or cannot be read ahead.
  std::size_t peekData(std::size_t offset, std::span<std::uint8_t> into);
  // The same data shown where it lies, as HostFile::peekInPlace shows it:
  // at most `scratch.size()` bytes, none only where peekData copies none.
  std::span<const std::uint8_t> peekDataInPlace(std::size_t offset,
                                                std::span<std::uint8_t> scratch);
  // How many bytes of data have been taken while the text lasts: where the
  // next one lies in the file, counted from 0.
  std::uint64_t dataTaken() const { return recordNumber * RECORD_SIZE - unread(); }
  // The next `count` bytes of data, taken when they are at hand in one
  // piece and `accept` takes them; otherwise nothing is taken.
  template <typename Accept>
  bool takeDataIf(std::size_t count, Accept accept) {
    if (!dataAhead() || unread() < count || !accept(std::span(next_, count))) return false;
    next_ += count;
    return true;
  }

  // Output. Stores one byte, writing the full record first.
  void writeByte(std::uint8_t byte) {
    if (validCount == static_cast<int>(RECORD_SIZE)) writeRecord();
    buffer[static_cast<std::size_t>(validCount++)] = byte;
  }
  // The bytes in order, as many writeByte would store them. A stop the host
  // asks for while a record is written takes effect once all are stored
  // (`stopLater` holds it).
  void writeBytes(std::string_view bytes, std::exception_ptr& stopLater) {
    // Most texts fit in the record being filled.
    const std::size_t room = recordRoom();
    if (bytes.size() > room) {
      writeAcrossRecords(bytes, stopLater);
    } else {
      storeInRecord(bytes);
    }
  }
  // Room left in the record being filled, before it must be written.
  std::size_t recordRoom() const { return RECORD_SIZE - static_cast<std::size_t>(validCount); }
  // Bytes that fit in that room (recordRoom), stored there.
  void storeInRecord(std::string_view bytes) {
    if (bytes.empty()) return;
    std::memcpy(buffer.data() + validCount, bytes.data(), bytes.size());
    validCount += static_cast<int>(bytes.size());
  }
  // Writes the whole buffer as the next record. A full disk ends the
  // channel (dead) and raises DISK_FULL.
  void writeRecord();
  // The record's bytes.
  std::span<std::uint8_t, RECORD_SIZE> record() { return std::span(buffer).first<RECORD_SIZE>(); }

 private:
  std::size_t unread() const { return static_cast<std::size_t>(end_ - next_); }
  // Whether text is left, with at least one byte of it at hand: the end
  // rule of the text, which every read and scan follows.
  bool textAhead() { return dataAhead() && *next_ != EOF_MARK; }
  // Whether any byte is left, with at least one at hand.
  bool dataAhead() {
    while (next_ == end_) {
      if (exhausted_) return false;
      nextWindow();
    }
    return true;
  }
  // A used-up window starts again: on whole records the host holds read
  // ahead, else on the next record read into the buffer.
  void nextWindow();
  Scanned scan(const StopBytes& stops, std::size_t most, bool text);
  void writeAcrossRecords(std::string_view bytes, std::exception_ptr& stopLater);

  void findTextEnd();
  // A window starts again: its text's end is looked for when next asked.
  void startWindow(const std::uint8_t* from, const std::uint8_t* to) {
    next_ = from;
    end_ = to;
    textEnd_ = nullptr;
  }

  const std::uint8_t* next_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  // The window's first end mark at or after next_, or its end; null when
  // not yet looked for.
  const std::uint8_t* textEnd_ = nullptr;
  bool exhausted_ = false;
};

namespace channel_scan {

// In the text an end mark stops every scan: listed with the stop bytes
// where the set has room for it, else looked for by itself.
inline std::size_t bytesBeforeTextStop(const std::uint8_t* bytes, std::size_t count,
                                       const StopBytes& stops) {
  if (stops.canList()) return bytesBeforeStop(bytes, count, stops.with(EOF_MARK));
  constexpr StopBytes END_MARK = StopBytes::of(0xFF, 0, {EOF_MARK});
  return bytesBeforeStop(bytes, bytesBeforeStop(bytes, count, stops), END_MARK);
}

}  // namespace channel_scan

template <typename Accept>
std::optional<std::span<const std::uint8_t>> Channel::takeBeforeCr(const StopBytes& stops,
                                                                   std::size_t most,
                                                                   std::uint8_t fold,
                                                                   Accept accept) {
  if (!textAhead()) return std::nullopt;
  const std::size_t limit = std::min(most, unread());
  const std::size_t count = channel_scan::bytesBeforeTextStop(next_, limit, stops);
  if (count == limit || (next_[count] & fold) != CR || count + 1 == unread()) {
    return std::nullopt;
  }
  const std::span<const std::uint8_t> before(next_, count);
  if (!accept(before)) return std::nullopt;
  next_ += count + 1;
  return before;
}

// Inline, so that the stop bytes a caller names are known where they are
// looked for.
inline Scanned Channel::scan(const StopBytes& stops, std::size_t most, bool text) {
  if (most == 0) return {{}, ScanEnd::Count};
  if (!(text ? textAhead() : dataAhead())) return {{}, ScanEnd::TextEnd};
  const std::uint8_t* start = next_;
  if (most == 1) {
    // One byte, as a line end's LF is taken: no block to test.
    if (text && *start == EOF_MARK) return {{}, ScanEnd::TextEnd};
    if (stops.contains(*start)) return {{}, ScanEnd::Stop};
    ++next_;
    return {{start, 1}, ScanEnd::Count};
  }
  const std::size_t limit = std::min(most, unread());
  const std::size_t count = text ? channel_scan::bytesBeforeTextStop(start, limit, stops)
                                 : bytesBeforeStop(start, limit, stops);
  next_ += count;
  const std::span<const std::uint8_t> taken(start, count);
  if (count == most) return {taken, ScanEnd::Count};
  if (count < limit) {
    return {taken, text && *next_ == EOF_MARK ? ScanEnd::TextEnd : ScanEnd::Stop};
  }
  return {taken, ScanEnd::Paused};
}

}  // namespace swapdoc
