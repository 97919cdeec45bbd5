#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "services/files/channel_table.h"

namespace swapdoc {

// What an opening 1Dh among the text of a WordStar 5 to 7 document begins.
// A symmetrical sequence counts only when it is whole: its two length bytes,
// low first, count every byte after them, the last three of which are the
// same two length bytes and the closing 1Dh, all inside the file. One that
// is not whole is no sequence; where one damaged byte still shows where it
// closes, its bytes can be kept apart from the text after it.
struct SequenceFrame {
  enum class Kind : std::uint8_t {
    Whole,    // the next `bytes` bytes are the rest of the sequence
    Damaged,  // not whole; the next `bytes` bytes are what is left of it
    Stray,    // not whole, and nothing shows where it would close
  };
  Kind kind = Kind::Stray;
  std::uint32_t bytes = 0;
};

// The bytes after an opening 1Dh, from `offset` on (0 is the first length
// byte), copied into `into` as far as the document holds them: how many.
using SequenceLook = std::function<std::size_t(std::size_t offset, std::span<std::uint8_t> into)>;

// The judgement of the 1Dh by what `look` shows, within 64 KiB after it.
SequenceFrame judgeSequence(const SequenceLook& look);

// The judgement of a byte of the text, `byte`, that is no 1Dh by what
// `look` shows after it: it is the damaged opening of a sequence when the
// bytes after it are the rest of a whole one, a length whose last three
// bytes are the same length and a 1Dh, provided that 1Dh opens no whole
// sequence of its own (Damaged, the next `bytes` bytes the rest of it);
// otherwise it is a byte of the text (Stray). An end mark ends the text
// where it stands, whatever follows it.
SequenceFrame judgeBrokenOpening(std::uint8_t byte, const SequenceLook& look);

// The bytes of a document from `at` on, counted from 0, copied into `into`
// as far as it holds them (and shows them): how many.
using DocumentLook = std::function<std::size_t(std::uint64_t at, std::span<std::uint8_t> into)>;

// Finds the damaged openings ahead of a reading that goes forward through a
// document, by the 1Dh that closes each: two bytes before it give the
// length that puts the opening before it, where judgeBrokenOpening decides.
// Each byte is looked at once, at most 144 KiB ahead of the reading; what
// it keeps is a few positions, whatever the size of the document.
class BrokenOpenings {
 public:
  struct Ahead {
    std::uint64_t clearUntil = 0;  // no damaged opening from the reading to here
    SequenceFrame there;           // what the byte at clearUntil begins
  };

  // How far past the reading the look goes: a closing 1Dh up to 64 KiB on,
  // the bytes after it that tell whether it opens a whole sequence, and a
  // step, so that a search is made once for many bytes.
  static constexpr std::uint64_t LOOK_AHEAD = 2 * (0xFFFF + 2) + (1 << 14);

  // What lies ahead of a reading that stands at `from`, which never goes
  // back; a damaged opening before it was read past, inside something else.
  Ahead ahead(std::uint64_t from, const DocumentLook& look);

 private:
  struct Found {
    std::uint64_t at;
    std::uint32_t bytes;
    bool operator>(const Found& other) const { return at > other.at; }
  };
  void scanFrom(std::uint64_t from, const DocumentLook& look);
  void tryClose(std::uint64_t close, std::uint32_t length, std::uint64_t from,
                const DocumentLook& look);

  std::uint64_t scanned_ = 0;        // every 1Dh before it has been tried
  bool sawEnd_ = false;              // scanned_ is the end of the document
  std::uint8_t before_[2] = {0, 0};  // the two bytes before scanned_
  std::vector<Found> found_;         // a heap, the first opening on top
};

// Looks at the data after an opening 1Dh just taken from the input channel
// `number`, and takes none of it: a look at most 64 KiB ahead, which finds
// no fault of the file (the read that reaches one meets it). Raises as
// atEndOfFile does.
SequenceFrame examineSequence(ChannelTable& channels, int number);

// What lies ahead of the next byte of the input channel `number`, by
// `openings`: a look that takes nothing and raises as atEndOfFile does.
BrokenOpenings::Ahead lookForBrokenOpenings(BrokenOpenings& openings, ChannelTable& channels,
                                            int number);

}  // namespace swapdoc
