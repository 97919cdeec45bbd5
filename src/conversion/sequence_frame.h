#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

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

// Looks at the data after an opening 1Dh just taken from the input channel
// `number`, and takes none of it: a look at most 64 KiB ahead, which finds
// no fault of the file (the read that reaches one meets it). Raises as
// atEndOfFile does.
SequenceFrame examineSequence(ChannelTable& channels, int number);

}  // namespace swapdoc
