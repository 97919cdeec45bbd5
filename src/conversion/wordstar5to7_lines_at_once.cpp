// WordStar 5 to 7 to DOS for whole lines among the text at hand, at once:
// what the statements of its filter and of the line's finishing make of
// each, where none of them could fail and nothing needs judging.

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "conversion/kept_bytes.h"
#include "conversion/line_finisher.h"
#include "conversion/lines_at_once.h"
#include "conversion/wordstar_to_dos.h"
#include "services/errors/run_error.h"
#include "services/files/channel_io.h"
#include "services/files/output_stretch.h"
#include "services/text/byte_values.h"

namespace swapdoc {

namespace {

constexpr std::size_t BLOCK = LINES_BLOCK;
constexpr std::size_t SEQUENCE_LEAD = 3;      // 1Dh and the length
constexpr std::uint32_t SHORTEST_LENGTH = 3;  // the length again and 1Dh

// The length of the whole sequence that opens at `in`, counting its 1Dh,
// when all of it lies before `end`; else 0.
std::size_t wholeSequenceAt(const std::uint8_t* in, const std::uint8_t* end) {
  if (end - in < static_cast<std::ptrdiff_t>(SEQUENCE_LEAD)) return 0;
  const auto length = static_cast<std::uint32_t>(in[1] | in[2] << 8);
  if (length < SHORTEST_LENGTH || static_cast<std::size_t>(end - in) < SEQUENCE_LEAD + length) {
    return 0;
  }
  const std::uint8_t* trailer = in + length;
  const bool whole = trailer[0] == in[1] && trailer[1] == in[2] && trailer[2] == SEQUENCE_MARK;
  return whole ? SEQUENCE_LEAD + length : 0;
}

}  // namespace

// Whole lines among the text at hand, up to the next damaged opening, that
// are no dot lines where dot lines are stripped and are short enough that
// the store has room for every statement on them: for each, what the
// statements from 2125 to 2195 do, kept bytes gathered, whole sequences
// stepped over, extended characters taken in place, enhancements marked,
// soft hyphens taken out, and the line written with its progress mark,
// straight into the output. The rows, the line and the held byte are left
// as the statements leave them; the marks are drawn at once. Anything that
// needs a judgement (a sequence that is not whole, a lead-in without its
// trailer, what runs past the bytes at hand) is left to the statements.
// Whether any byte was taken.
bool WordStarToDos::finishWordStar5LinesAtHand() {
  ChannelTable& channels = context_.channels;
  const TextStore& store = channels.store();
  const std::size_t free = store.capacity() - store.used();
  if (free < ROOM_BESIDE_LINES + 3 * BLOCK) return false;
  Channel* input = channel_access::inputDisk(channels, INPUT_CHANNEL);
  Channel* output = channel_access::outputDisk(channels, OUTPUT_CHANNEL);
  if (input == nullptr || output == nullptr) return false;
  std::span<const std::uint8_t> text = input->heldText();
  const BrokenOpenings::Ahead ahead =
      atLine(2125, [&] { return lookForBrokenOpenings(openings_, channels, INPUT_CHANNEL); });
  clearUntil_ = ahead.clearUntil;
  brokenRest_ = ahead.there.bytes;
  text = text.first(std::min<std::uint64_t>(text.size(), ahead.clearUntil - input->dataTaken()));
  if (text.empty()) return false;
  const std::size_t longest = (free - ROOM_BESIDE_LINES) / 3;
  LineEnhancements rows;
  const bool replacing = state_.options.replaceEnhancements;
  if (replacing && !rows.load(state_.tables)) return false;
  const int dotLine = state_.options.stripDotCommands ? DOT : -1;
  OutputStretch stretch(*output);
  const std::uint8_t* const end = text.data() + text.size();
  std::uint8_t* const outEnd = stretch.end();
  const std::uint8_t* in = text.data();
  std::uint8_t* out = stretch.cursor();
  // What is taken for good: the input up to `taken`, the output up to
  // `lineStart`, where the line being gathered begins; then the held byte.
  const std::uint8_t* taken = in;
  std::uint8_t* lineStart = out;
  std::size_t lines = 0;
  int held = -1;
  std::array<bool, LineEnhancements::MOST> openBefore = rows.open;
  bool softHyphens = false;
  // A byte or structure dropped before the line begins is taken for good.
  const auto dropped = [&](const std::uint8_t* after, std::uint8_t last) {
    if (out != lineStart) return;
    taken = after;
    held = last;
  };
  for (;;) {
#if defined(__SSE2__)
    // Sixteen bytes at a time, written as they are gathered; a line that
    // ends in CR LF and needs no finishing is ended where it stands.
    if (end - in >= static_cast<std::ptrdiff_t>(BLOCK) &&
        outEnd - out >= static_cast<std::ptrdiff_t>(BLOCK)) {
      __m128i block;
      std::memcpy(&block, in, BLOCK);
      std::memcpy(out, &block, BLOCK);
      const __m128i controls = _mm_set1_epi8(static_cast<char>(SOFT_HYPHEN));
      const __m128i stops = _mm_or_si128(
          _mm_cmpeq_epi8(_mm_max_epu8(block, controls), controls),
          _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(SOFT_CR))),
                       _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(SOFT_SPACE)))));
      auto unkept = static_cast<unsigned>(_mm_movemask_epi8(stops));
      while (unkept != 0 && !softHyphens) {
        const auto at = static_cast<unsigned>(__builtin_ctz(unkept));
        if (at + 1 == BLOCK || in[at] != CR || in[at + 1] != LF) break;
        const auto length = static_cast<std::size_t>(out + at - lineStart);
        if (length > longest || (length != 0 && *lineStart == dotLine)) break;
        taken = in + at + 2;
        lineStart = out + at + 2;
        held = CR;
        ++lines;
        if (replacing) openBefore = rows.open;
        unkept &= ~(3u << at);
      }
      if (unkept == 0) {
        in += BLOCK;
        out += BLOCK;
        continue;
      }
      const auto plain = static_cast<std::size_t>(__builtin_ctz(unkept));
      in += plain;
      out += plain;
    }
#endif
    if (in == end || out == outEnd) break;
    const std::uint8_t byte = *in;
    if (byte > SOFT_HYPHEN && byte != SOFT_CR) {
      *out++ = byte == SOFT_SPACE ? BLANK : byte;
      ++in;
      continue;
    }
    if (byte == SOFT_HYPHEN) {
      *out++ = SOFT_HYPHEN;
      softHyphens = true;
      ++in;
      continue;
    }
    if (byte == SEQUENCE_MARK) {
      const std::size_t whole = wholeSequenceAt(in, end);
      if (whole == 0) break;
      in += whole;
      dropped(in, SEQUENCE_MARK);
      continue;
    }
    if (byte == EXTENDED_LEAD_IN) {
      if (end - in < 3 || in[2] != EXTENDED_TRAILER) break;
      const std::uint8_t code = in[1];
      if (code >= BLANK && code != DELETE) {
        if (out == outEnd) break;
        *out++ = code;
      }
      in += 3;
      dropped(in, EXTENDED_TRAILER);
      continue;
    }
    if (byte != CR && byte != SOFT_CR) {
      if (replacing) {
        out = rows.mark(byte, out, outEnd);
        if (out == nullptr) break;
      }
      ++in;
      dropped(in, byte);
      continue;
    }
    // The line ends: finished as finishing finishes it, unless a statement
    // on it could fail or the statements must decide about it.
    if (in + 1 == end) break;
    std::size_t length = static_cast<std::size_t>(out - lineStart);
    if (length > longest) break;
    if (softHyphens) length = finishSoftHyphens(lineStart, length);
    softHyphens = false;
    out = lineStart + length;
    const bool listedDotLine =
        length != 0 && *lineStart == dotLine && finisher_.isListedDotLine({lineStart, length});
    if (listedDotLine) {
      // Stripped: nothing of it is written, and it has no mark.
      out = lineStart;
      in += (in[1] & LOW_BITS) == LF ? 2 : 1;
      taken = in;
      held = byte;
      if (replacing) openBefore = rows.open;
      continue;
    }
    if (outEnd - out < 2) break;
    *out++ = CR;
    *out++ = LF;
    in += (in[1] & LOW_BITS) == LF ? 2 : 1;
    taken = in;
    lineStart = out;
    held = byte;
    ++lines;
    if (replacing) openBefore = rows.open;
  }
  // The line the pass stopped in is the statements'.
  rows.open = openBefore;
  if (held < 0) return false;
  input->takeHeld(static_cast<std::size_t>(taken - text.data()));
  stretch.settle(lineStart);
  rows.store(state_.tables);
  holdByte(static_cast<std::uint8_t>(held));
  if (lines > 0) {
    atLine(2195, [&] {
      context_.console.printRepeated(state_.constants.progressMarkText.bytes(), lines);
    });
  }
  return true;
}

}  // namespace swapdoc
