#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "services/files/channel.h"

namespace swapdoc {

// Many bytes written to a disk output channel at once, where writing them
// one by one could neither fail nor be seen: after the record being filled,
// into the whole records that the file's buffer takes with no call to the
// host (HostFile::writeRoom), or, where it has no such room, within that
// record. settle() leaves everything as writing each byte would: the whole
// records written, the rest in the channel's record, and after them in the
// record the bytes that stood there, which a closed file keeps after its
// end mark.
class OutputStretch {
 public:
  explicit OutputStretch(Channel& channel);
  OutputStretch(const OutputStretch&) = delete;
  OutputStretch& operator=(const OutputStretch&) = delete;

  // Where the next byte goes, and how far bytes may go.
  std::uint8_t* cursor() const { return cursor_; }
  std::uint8_t* end() const { return end_; }
  // The bytes up to `cursor`, every one of them written.
  void settle(std::uint8_t* cursor);

 private:
  Channel& channel_;
  // In the file's room: from the start of the record being filled; else a
  // copy of that record, so that bytes written past where the stretch is
  // settled leave the channel's record as it was.
  std::array<std::uint8_t, RECORD_SIZE> record_;
  std::uint8_t* start_;
  std::uint8_t* cursor_;
  std::uint8_t* end_;
  bool inRoom_;
};

}  // namespace swapdoc
