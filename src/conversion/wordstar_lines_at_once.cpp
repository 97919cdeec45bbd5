// WordStar to DOS for whole lines among the text at hand, at once: what the
// statements from 2125 to 2195 make of each, where none of them could fail.

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "conversion/line_finisher.h"
#include "conversion/wordstar_to_dos.h"
#include "services/errors/run_error.h"
#include "services/files/channel_io.h"
#include "services/files/output_stretch.h"
#include "services/text/byte_values.h"

namespace swapdoc {

namespace {

constexpr std::size_t BLOCK = 16;
constexpr std::size_t MOST_ENHANCEMENTS = 8;
// The store's room that the statements on a line of n bytes need beyond
// three times its charge: the held byte read and changed beside it, the
// tests of its first and last byte, an enhancement's mark.
constexpr std::size_t ROOM_BESIDE_LINES = 64;

// The enhancement rows as the lines at hand change them: the first rows of
// the table, with their states, which become the table's once a line is
// whole.
struct Enhancements {
  std::size_t count = 0;
  std::array<std::uint8_t, MOST_ENHANCEMENTS> codes{};
  std::array<std::string_view, MOST_ENHANCEMENTS> openMarks{};
  std::array<std::string_view, MOST_ENHANCEMENTS> closeMarks{};
  std::array<bool, MOST_ENHANCEMENTS> open{};
};

// What a control code writes into the line: every row of its code adds its
// mark and turns over. False when the marks do not fit before `end`.
bool markEnhancement(Enhancements& rows, std::uint8_t code, std::uint8_t*& out,
                     const std::uint8_t* end) {
  for (std::size_t i = 0; i < rows.count; ++i) {
    if (rows.codes[i] != code) continue;
    const std::string_view mark = rows.open[i] ? rows.closeMarks[i] : rows.openMarks[i];
    if (static_cast<std::size_t>(end - out) < mark.size()) return false;
    out = std::copy(mark.begin(), mark.end(), out);
    rows.open[i] = !rows.open[i];
  }
  return true;
}

// The bytes of one line up to its CR, gathered into `out` as the filter
// gathers them: kept bytes without their high bit, soft hyphens among
// them; control codes dropped or, when `rows` are replacing them, marked.
// The CR's place, or null when the line does not end among the bytes, or
// grows past `longest`, or does not fit before `outEnd`.
const std::uint8_t* gatherLine(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t*& out,
                               std::uint8_t* outEnd, std::size_t longest, Enhancements* rows,
                               bool& softHyphens) {
  std::uint8_t* const start = out;
  for (;;) {
#if defined(__SSE2__)
    if (end - in >= static_cast<std::ptrdiff_t>(BLOCK) &&
        outEnd - out >= static_cast<std::ptrdiff_t>(BLOCK)) {
      __m128i block;
      std::memcpy(&block, in, BLOCK);
      const __m128i low = _mm_and_si128(block, _mm_set1_epi8(static_cast<char>(LOW_BITS)));
      std::memcpy(out, &low, BLOCK);
      const auto unkept = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_cmplt_epi8(low, _mm_set1_epi8(static_cast<char>(BLANK)))));
      const std::size_t plain =
          unkept == 0 ? BLOCK : static_cast<std::size_t>(__builtin_ctz(unkept));
      in += plain;
      out += plain;
      if (static_cast<std::size_t>(out - start) > longest) return nullptr;
      if (unkept == 0) continue;
    }
#endif
    if (in == end || out == outEnd) return nullptr;
    const std::uint8_t byte = *in;
    const auto code = static_cast<std::uint8_t>(byte & LOW_BITS);
    if (code >= BLANK) {
      *out++ = code;
    } else if (code == CR) {
      return in;
    } else if (byte == SOFT_HYPHEN) {
      *out++ = SOFT_HYPHEN;
      softHyphens = true;
    } else if (rows != nullptr && !markEnhancement(*rows, code, out, outEnd)) {
      return nullptr;
    }
    ++in;
    if (static_cast<std::size_t>(out - start) > longest) return nullptr;
  }
}

// Whether the filter drops the byte and does nothing else with it: a
// control code that is no line end, no soft hyphen and, where `rows`
// replace enhancements, none of theirs.
bool droppedByte(std::uint8_t byte, const Enhancements* rows) {
  const auto code = static_cast<std::uint8_t>(byte & LOW_BITS);
  if (code >= BLANK || code == CR || byte == SOFT_HYPHEN) return false;
  if (rows == nullptr) return true;
  return std::find(rows->codes.begin(),
                   rows->codes.begin() + static_cast<std::ptrdiff_t>(rows->count),
                   code) == rows->codes.begin() + static_cast<std::ptrdiff_t>(rows->count);
}

}  // namespace

// Whole lines among the text at hand, each ended by a CR or a soft return
// with the byte after it at hand too, that are no dot lines where dot lines
// are stripped and are short enough that the store has room for every
// statement on them: for each, the statements from 2125 to 2195 gather its
// bytes, mark its enhancements, take out its soft hyphens and write it with
// its progress mark, and none of them can fail. So each is gathered and
// finished here straight into the output, its LF taken as the statements
// take it, and the rows, the line and the held byte are left as the
// statements leave them; the marks are drawn at once.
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
  Enhancements rows;
  const bool replacing = state_.options.replaceEnhancements;
  if (replacing) {
    const auto count = static_cast<std::size_t>(state_.tables.enhancementCount);
    if (count > MOST_ENHANCEMENTS) return;
    rows.count = count;
    for (std::size_t i = 0; i < count; ++i) {
      const EnhancementRow& row = state_.tables.enhancementTable[i];
      rows.codes[i] = static_cast<std::uint8_t>(row.code);
      rows.openMarks[i] = row.openMark.bytes();
      rows.closeMarks[i] = row.closeMark.bytes();
      rows.open[i] = row.isOpen;
    }
  }
  const bool strippingDots = state_.options.stripDotCommands;
  OutputStretch stretch(*output);
  const std::uint8_t* in = text.data();
  const std::uint8_t* const end = in + text.size();
  std::uint8_t* out = stretch.cursor();
  std::size_t lines = 0;
  // What the held byte is once the bytes taken so far are taken.
  std::optional<std::uint8_t> held;
  for (;;) {
    // Bytes that the filter only holds and drops before a line begins are
    // taken whatever follows, so that no byte is looked at here again.
    const std::uint8_t* const dropped = in;
    while (in != end && droppedByte(*in, replacing ? &rows : nullptr)) ++in;
    if (in != dropped) held = static_cast<std::uint8_t>(in[-1] & LOW_BITS);
    std::uint8_t* const lineStart = out;
    const std::array<bool, MOST_ENHANCEMENTS> openBefore = rows.open;
    bool softHyphens = false;
    const std::uint8_t* cr =
        gatherLine(in, end, out, stretch.end(), longest, replacing ? &rows : nullptr, softHyphens);
    if (cr == nullptr || cr + 1 == end) {
      out = lineStart;
      rows.open = openBefore;
      break;
    }
    std::size_t length = static_cast<std::size_t>(out - lineStart);
    if (softHyphens) length = finishSoftHyphens(lineStart, length);
    out = lineStart + length;
    if ((strippingDots && length > 0 && lineStart[0] == DOT) || stretch.end() - out < 2) {
      out = lineStart;
      rows.open = openBefore;
      break;
    }
    *out++ = CR;
    *out++ = LF;
    in = cr + 1;
    if ((*in & LOW_BITS) == LF) ++in;
    held = CR;
    ++lines;
  }
  if (!held) return;
  input->takeHeld(static_cast<std::size_t>(in - text.data()));
  stretch.settle(out);
  for (std::size_t i = 0; i < rows.count; ++i) {
    state_.tables.enhancementTable[i].isOpen = rows.open[i];
  }
  holdByte(*held);
  if (lines == 0) return;
  atLine(2195,
         [&] { context_.console.printRepeated(state_.constants.progressMarkText.bytes(), lines); });
}

}  // namespace swapdoc
