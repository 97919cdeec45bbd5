#include "conversion/sequence_frame.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <optional>

#include "conversion/document_format.h"
#include "services/files/channel_io.h"
#include "services/text/byte_values.h"

namespace swapdoc {

namespace {

// Offsets count from the byte after the opening 1Dh, the first length byte.
// The shortest whole sequence holds only the length again and the closing
// 1Dh; the longest ends LONGEST + 1 bytes on.
constexpr std::uint32_t SHORTEST = 3;
constexpr std::uint32_t LONGEST = 0xFFFF;
// How many 1Dh bytes after a damaged length are tried as its close.
constexpr int CLOSES_TRIED = 16;

std::uint32_t lengthOf(std::uint8_t low, std::uint8_t high) {
  return static_cast<std::uint32_t>(low | high << 8);
}

// The framing bytes of a sequence whose length bytes lie at `offset`: the
// length, whether the two bytes before its end give it again, and whether
// its last byte is a 1Dh, each as far as the file holds them.
struct Frame {
  std::optional<std::uint32_t> length;
  bool lengthAgain = false;
  bool closed = false;
  bool whole() const { return lengthAgain && closed; }
};

Frame frameAt(const SequenceLook& look, std::size_t offset) {
  Frame frame;
  std::array<std::uint8_t, 2> length{};
  if (look(offset, length) < length.size()) return frame;
  frame.length = lengthOf(length[0], length[1]);
  if (*frame.length < SHORTEST) return frame;
  std::array<std::uint8_t, 3> trailer{};
  const std::size_t got = look(offset + *frame.length - 1, trailer);
  frame.lengthAgain = got >= 2 && lengthOf(trailer[0], trailer[1]) == *frame.length;
  frame.closed = got == trailer.size() && trailer[2] == SEQUENCE_MARK;
  return frame;
}

// Where a sequence whose length bytes were damaged closes: at the first of
// the next few 1Dh bytes that has before it the length that puts it there.
std::optional<std::uint32_t> closeByTrailer(const SequenceLook& look) {
  std::array<std::uint8_t, 1024> chunk{};
  int tried = 0;
  // Each chunk begins with the two bytes before the first one it tries.
  for (std::size_t from = 2; from <= LONGEST + 1; from += chunk.size() - 2) {
    const std::size_t wanted = std::min<std::size_t>(chunk.size(), LONGEST + 4 - from);
    const std::size_t got = look(from - 2, std::span(chunk).first(wanted));
    for (std::size_t at = 2; at < got; ++at) {
      const void* mark = std::memchr(chunk.data() + at, SEQUENCE_MARK, got - at);
      if (mark == nullptr) break;
      at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(mark) - chunk.data());
      const std::size_t offset = from - 2 + at;
      if (offset > SHORTEST && lengthOf(chunk[at - 2], chunk[at - 1]) == offset - 1) {
        return static_cast<std::uint32_t>(offset);
      }
      if (++tried == CLOSES_TRIED) return std::nullopt;
    }
    if (got < wanted) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

// A whole sequence is skipped. Of one that is not, one damaged byte leaves
// its close to be found: a damaged length by the trailer, which gives the
// true one; a damaged trailer by the length, which reaches its closing 1Dh
// (unless that is the opening of a whole sequence after it); a damaged
// closing byte by the length and the length again.
SequenceFrame judgeSequence(const SequenceLook& look) {
  const Frame frame = frameAt(look, 0);
  if (frame.whole()) return {SequenceFrame::Kind::Whole, *frame.length + 2};
  if (const std::optional<std::uint32_t> close = closeByTrailer(look)) {
    return {SequenceFrame::Kind::Damaged, *close + 1};
  }
  if (frame.lengthAgain || (frame.closed && !frameAt(look, *frame.length + 2).whole())) {
    return {SequenceFrame::Kind::Damaged, *frame.length + 2};
  }
  return {SequenceFrame::Kind::Stray, 0};
}

SequenceFrame judgeBrokenOpening(std::uint8_t byte, const SequenceLook& look) {
  if (byte == SEQUENCE_MARK || byte == EOF_MARK) return {};
  const Frame frame = frameAt(look, 0);
  if (!frame.whole() || frameAt(look, *frame.length + 2).whole()) return {};
  return {SequenceFrame::Kind::Damaged, *frame.length + 2};
}

namespace {

// How far after a damaged opening its closing 1Dh may lie, and how far
// after a 1Dh the bytes lie that tell whether it opens a whole sequence.
constexpr std::uint64_t CLOSE_REACH = LONGEST + 2;
constexpr std::uint64_t WHOLE_REACH = LONGEST + 2;
// How far the search goes on past what it must have seen.
constexpr std::uint64_t SCAN_STEP = 1 << 14;
static_assert(BrokenOpenings::LOOK_AHEAD == CLOSE_REACH + SCAN_STEP + WHOLE_REACH);

}  // namespace

BrokenOpenings::Ahead BrokenOpenings::ahead(std::uint64_t from, const DocumentLook& look) {
  while (!found_.empty() && found_.front().at < from) {
    std::pop_heap(found_.begin(), found_.end(), std::greater<>{});
    found_.pop_back();
  }
  if (scanned_ < from) {
    // What lies before the reading can show no opening from it on.
    scanned_ = from;
    before_[0] = before_[1] = 0;
  }
  if (!sawEnd_ && scanned_ <= from + CLOSE_REACH) scanFrom(from, look);
  // A 1Dh not yet tried closes nothing that opens before clearUntil.
  Ahead ahead;
  ahead.clearUntil = sawEnd_ ? UINT64_MAX : scanned_ - CLOSE_REACH;
  if (!found_.empty() && found_.front().at <= ahead.clearUntil) {
    ahead.clearUntil = found_.front().at;
    ahead.there = {SequenceFrame::Kind::Damaged, found_.front().bytes};
  }
  return ahead;
}

void BrokenOpenings::scanFrom(std::uint64_t from, const DocumentLook& look) {
  std::array<std::uint8_t, 2 + 4096> chunk;
  const std::uint64_t until = from + CLOSE_REACH + SCAN_STEP;
  // A look at the last byte first brings the whole step in at once.
  std::array<std::uint8_t, 1> last{};
  look(until - 1, last);
  while (scanned_ < until) {
    chunk[0] = before_[0];
    chunk[1] = before_[1];
    const std::size_t wanted = std::min<std::uint64_t>(chunk.size() - 2, until - scanned_);
    const std::size_t got = look(scanned_, std::span(chunk).subspan(2, wanted));
    const std::uint8_t* const bytes = chunk.data();
    for (std::size_t at = 2; at < 2 + got; ++at) {
      const void* mark = std::memchr(bytes + at, SEQUENCE_MARK, 2 + got - at);
      if (mark == nullptr) break;
      at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(mark) - bytes);
      tryClose(scanned_ + at - 2, lengthOf(bytes[at - 2], bytes[at - 1]), from, look);
    }
    before_[0] = chunk[got];
    before_[1] = chunk[got + 1];
    scanned_ += got;
    if (got < wanted) {
      sawEnd_ = true;
      return;
    }
  }
}

// The 1Dh at `close`, after the length `length`, closes a sequence whose
// opening lies before it by that length, where that byte is a damaged one.
void BrokenOpenings::tryClose(std::uint64_t close, std::uint32_t length, std::uint64_t from,
                              const DocumentLook& look) {
  if (length < SHORTEST || close < from + length + 2) return;
  const std::uint64_t opening = close - length - 2;
  // Only an opening whose own length bytes give this length closes here:
  // most 1Dh bytes are told from these three bytes alone.
  std::array<std::uint8_t, 3> lead{};
  if (look(opening, lead) < lead.size() || lengthOf(lead[1], lead[2]) != length) return;
  const SequenceFrame frame =
      judgeBrokenOpening(lead[0], [&](std::size_t offset, std::span<std::uint8_t> into) {
        return look(opening + 1 + offset, into);
      });
  if (frame.kind != SequenceFrame::Kind::Damaged) return;
  found_.push_back({opening, frame.bytes});
  std::push_heap(found_.begin(), found_.end(), std::greater<>{});
}

SequenceFrame examineSequence(ChannelTable& channels, int number) {
  return judgeSequence([&](std::size_t offset, std::span<std::uint8_t> into) {
    return peekData(channels, number, offset, into);
  });
}

}  // namespace swapdoc

namespace swapdoc {

BrokenOpenings::Ahead lookForBrokenOpenings(BrokenOpenings& openings, ChannelTable& channels,
                                            int number) {
  const std::uint64_t from = dataTaken(channels, number);
  return openings.ahead(from, [&](std::uint64_t at, std::span<std::uint8_t> into) {
    return peekData(channels, number, static_cast<std::size_t>(at - from), into);
  });
}

}  // namespace swapdoc
