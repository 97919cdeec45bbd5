// WordStar to DOS for whole lines among the text at hand, at once: what the
// statements from 2125 to 2195 make of each, where none of them could fail.

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

}  // namespace

// Whole lines among the text at hand, each ended by a CR or a soft return
// with the byte after it at hand too, that are no dot lines where dot lines
// are stripped and are short enough that the store has room for every
// statement on them: for each, the statements from 2125 to 2195 gather its
// bytes, mark its enhancements, take out its soft hyphens and write it with
// its progress mark, and none of them can fail. So each is gathered and
// finished here straight into the output, its LF taken as the statements
// take it, and the rows, the line and the held byte are left as the
// statements leave them; the marks are drawn at once. Bytes that are only
// held and dropped before a line begins are taken whatever follows, so
// that nothing here is looked at twice.
void WordStarToDos::finishLinesAtHand() {
  if (state_.pace != ConversionPace::AtOnce) return;
  ChannelTable& channels = context_.channels;
  const TextStore& store = channels.store();
  const std::size_t free = store.capacity() - store.used();
  if (free < ROOM_BESIDE_LINES + 3 * BLOCK) return;
  Channel* input = channel_access::inputDisk(channels, INPUT_CHANNEL);
  Channel* output = channel_access::outputDisk(channels, OUTPUT_CHANNEL);
  if (input == nullptr || output == nullptr) return;
  const std::span<const std::uint8_t> text = input->heldText();
  if (text.empty()) return;
  // Taking out a soft hyphen builds two pieces and their join beside the
  // line: three times its length.
  const std::size_t longest = (free - ROOM_BESIDE_LINES) / 3;
  LineEnhancements rows;
  const bool replacing = state_.options.replaceEnhancements;
  if (replacing && !rows.load(state_.tables)) return;
  // The first byte of a line that the statements must decide about: a dot
  // where dot lines are stripped, else none.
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
  for (;;) {
#if defined(__SSE2__)
    // Sixteen bytes at a time, written as they are gathered: without their
    // high bits. A CR with an LF after it is then the line end that the
    // line needs already, so lines that end so and need no finishing are
    // ended where they stand; anything else goes byte by byte below.
    if (end - in >= static_cast<std::ptrdiff_t>(BLOCK) &&
        outEnd - out >= static_cast<std::ptrdiff_t>(BLOCK)) {
      __m128i block;
      std::memcpy(&block, in, BLOCK);
      const __m128i low = _mm_and_si128(block, _mm_set1_epi8(static_cast<char>(LOW_BITS)));
      std::memcpy(out, &low, BLOCK);
      auto unkept = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_cmplt_epi8(low, _mm_set1_epi8(static_cast<char>(BLANK)))));
      while (unkept != 0 && !softHyphens) {
        const auto at = static_cast<unsigned>(__builtin_ctz(unkept));
        if (at + 1 == BLOCK || out[at] != CR || out[at + 1] != LF) break;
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
    const auto code = static_cast<std::uint8_t>(byte & LOW_BITS);
    if (code >= BLANK) {
      *out++ = code;
      ++in;
      continue;
    }
    if (code != CR) {
      if (byte == SOFT_HYPHEN) {
        *out++ = SOFT_HYPHEN;
        softHyphens = true;
      } else if (replacing) {
        out = rows.mark(code, out, outEnd);
        if (out == nullptr) break;
      }
      if (out == lineStart) {
        // Held and dropped before the line begins: taken for good.
        taken = in + 1;
        held = code;
      }
      ++in;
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
      held = CR;
      if (replacing) openBefore = rows.open;
      continue;
    }
    if (outEnd - out < 2) break;
    *out++ = CR;
    *out++ = LF;
    in += (in[1] & LOW_BITS) == LF ? 2 : 1;
    taken = in;
    lineStart = out;
    held = CR;
    ++lines;
    if (replacing) openBefore = rows.open;
  }
  // The line the pass stopped in is the statements'.
  rows.open = openBefore;
  if (held < 0) return;
  input->takeHeld(static_cast<std::size_t>(taken - text.data()));
  stretch.settle(lineStart);
  rows.store(state_.tables);
  holdByte(static_cast<std::uint8_t>(held));
  if (lines == 0) return;
  atLine(2195,
         [&] { context_.console.printRepeated(state_.constants.progressMarkText.bytes(), lines); });
}

}  // namespace swapdoc
