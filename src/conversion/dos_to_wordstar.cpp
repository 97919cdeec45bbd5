#include "conversion/dos_to_wordstar.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>

#include "conversion/help_screen.h"
#include "conversion/line_stops.h"
#include "services/errors/run_error.h"
#include "services/files/channel_io.h"
#include "services/files/output_stretch.h"

namespace swapdoc {

namespace {

constexpr std::array<std::string_view, 8> HELP_SCREEN{
    "          === DOS to WORDSTAR SWAPDOC ===",
    "",
    "This routine will convert a standard DOS file into the format",
    "  required by WordStar for paragraph reforming by converting'",
    "  'hard' carriage returns (ASCII 13) into 'soft' CRs (ASCII 141).",
    "If the file contains blank lines between paragraphs or indented",
    "  paragraphs, hard returns will preserved at each paragraph end.",
    "",
};

constexpr std::string_view IN_PROGRESS = "Conversion in progress...";
constexpr std::string_view INDENT = "  ";  // two spaces

// The store's room with which no statement of a step of the loop can fail:
// the line read, its join with a line end and its copy, each as long as a
// line can be, while the others exist.
constexpr std::size_t ROOM_FOR_STEPS = 3 * TextStore::chargeFor(LINE_LIMIT + 2);

constexpr std::size_t COPY_BLOCK = 16;

std::uint16_t twoBytes(const void* bytes) {
  std::uint16_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace

ConversionOutcome DosToWordStar::run(ConversionFiles& files) {
  atLine(1000, [&] { console_.clearScreen(); });
  printHelpScreen(console_, 1005, HELP_SCREEN);
  if (!atLine(1045, [&] { return files.openFiles(); })) return ConversionOutcome::NoInputFile;
  convertOpenFiles();
  return ConversionOutcome::InputExhausted;
}

void DosToWordStar::convertOpenFiles() {
  atLine(1050, [&] {
    console_.printLine("");
    console_.printText(IN_PROGRESS);
  });
  convert();
}

// Each line waits for the one after it, which decides how it ends.
void DosToWordStar::convert() {
  TextValue& pendingLine = variables_.pendingLine();
  TextValue& nextLine = variables_.nextLine();
  const bool empty = atLine(1055, [&] {
    if (atEndOfFile(channels_, INPUT_CHANNEL)) return true;
    readLine(channels_, INPUT_CHANNEL, pendingLine);
    return false;
  });
  if (empty) return;
  for (;;) {
    convertLinesAtHand();
    const bool last = atLine(1060, [&] {
      if (!atEndOfFile(channels_, INPUT_CHANNEL)) return false;
      writeWithEnd(pendingLine, constants_.crlf);
      return true;
    });
    if (last) return;
    atLine(1065, [&] { readLine(channels_, INPUT_CHANNEL, nextLine); });
    if (endsParagraph(nextLine)) {
      atLine(1090, [&] {
        writeWithEnd(pendingLine, constants_.crlf);
        pendingLine = nextLine;
        console_.printText(constants_.progressMarkText.bytes());
      });
    } else {
      atLine(1085, [&] {
        writeWithEnd(pendingLine, constants_.softCrlf);
        pendingLine = nextLine;
      });
    }
  }
}

// Steps of the loop for lines that are whole among the text at hand and
// plain (no zero byte, LF or end mark: the line rule keeps all of their
// bytes), while the store has room for every statement of a step: each
// line's bytes and end go straight to the output, a mark is counted for
// each paragraph end, and the two working texts are set as the statements
// leave them. A step whose write the output could fail or show goes by the
// statements, as does anything else.
void DosToWordStar::convertLinesAtHand() {
  if (pace_ != ConversionPace::AtOnce) return;
  const TextStore& store = channels_.store();
  if (store.capacity() - store.used() < ROOM_FOR_STEPS) return;
  Channel* input = channel_access::inputDisk(channels_, INPUT_CHANNEL);
  Channel* output = channel_access::outputDisk(channels_, OUTPUT_CHANNEL);
  if (input == nullptr || output == nullptr) return;
  const std::span<const std::uint8_t> text = input->heldText();
  if (text.empty()) return;
  OutputStretch stretch(*output);
  const LinesTaken taken = takeLines(text, variables_.pendingLine().bytes(), stretch);
  if (taken.count == 0) return;
  input->takeHeld(taken.bytes);
  stretch.settle(taken.written);
  variables_.pendingLine().assign(taken.pending);
  variables_.nextLine().assign(taken.pending);
  atLine(1090,
         [&] { console_.printRepeated(constants_.progressMarkText.bytes(), taken.paragraphEnds); });
}

// The lines of `text` that the line rule reads whole and plain, each ending
// the line before it (`pending`, the first time), as far as the stretch
// holds what they write.
DosToWordStar::LinesTaken DosToWordStar::takeLines(std::span<const std::uint8_t> text,
                                                   std::string_view pending,
                                                   const OutputStretch& stretch) const {
  const std::string_view hard = constants_.crlf.bytes();
  const std::string_view soft = constants_.softCrlf.bytes();
  LinesTaken taken;
  if (hard.size() != 2 || soft.size() != 2) return taken;
  const std::uint16_t hardEnd = twoBytes(hard.data());
  const std::uint16_t softEnd = twoBytes(soft.data());
  const auto tab = static_cast<std::uint8_t>(constants_.tabText.bytes().front());
  const std::uint8_t* const bytes = text.data();
  const std::size_t size = text.size();
  LineStops stops(bytes, size);
  std::uint8_t* out = stretch.cursor();
  std::uint8_t* const outEnd = stretch.end();
  // The pending line: the working text's at first, then a line of `text`.
  const std::uint8_t* pendingBytes = reinterpret_cast<const std::uint8_t*>(pending.data());
  std::size_t pendingLength = pending.size();
  bool pendingInText = false;
  std::size_t at = 0;
  std::size_t count = 0;
  std::size_t paragraphEnds = 0;
  for (;;) {
    // Far from both ends, copies go sixteen bytes at a time, each running
    // on over bytes that the next overwrites, and nothing needs measuring.
    const bool roomy = size - at >= LINE_LIMIT + COPY_BLOCK &&
                       static_cast<std::size_t>(outEnd - out) >= LINE_LIMIT + 2 + COPY_BLOCK;
    const std::size_t most = roomy ? LINE_LIMIT : std::min(size - at, LINE_LIMIT);
    const std::size_t stop = stops.next(at, at + most);
    const std::size_t length = stop - at;
    std::size_t next = stop;
    if (length < most) {
      // A CR ends the line, with the byte after it at hand to tell whether
      // an LF goes with it; any other stop is the statements'.
      if (bytes[stop] != CR || stop + 1 == size) break;
      next += bytes[stop + 1] == LF ? 2 : 1;
    } else if (length != LINE_LIMIT) {
      break;  // the line goes on past what is at hand
    }
    // The line's first two bytes are at hand: the CR that ends an empty or
    // one-byte line is one of them.
    const std::uint8_t first = bytes[at];
    const bool paragraphEnd =
        (first == CR) | (first == tab) | (twoBytes(bytes + at) == twoBytes("  "));
    if (roomy && pendingInText) {
      std::size_t i = 0;
      do {
        std::memcpy(out + i, pendingBytes + i, COPY_BLOCK);
        i += COPY_BLOCK;
      } while (i < pendingLength);
    } else {
      if (static_cast<std::size_t>(outEnd - out) < pendingLength + 2) break;
      std::memcpy(out, pendingBytes, pendingLength);
    }
    out += pendingLength;
    const std::uint16_t lineEnd = paragraphEnd ? hardEnd : softEnd;
    std::memcpy(out, &lineEnd, 2);
    out += 2;
    paragraphEnds += paragraphEnd ? 1 : 0;
    ++count;
    pendingBytes = bytes + at;
    pendingLength = length;
    pendingInText = true;
    at = next;
  }
  taken.count = count;
  taken.paragraphEnds = paragraphEnds;
  taken.bytes = at;
  taken.written = out;
  taken.pending = std::string_view(reinterpret_cast<const char*>(pendingBytes), pendingLength);
  return taken;
}

// The line and its end go out as the one text they join into; the join is
// checked against the store but not built.
void DosToWordStar::writeWithEnd(const TextValue& line, const TextValue& end) {
  requireJoinRoom(line, end);
  writeText(channels_, OUTPUT_CHANNEL, {line.bytes(), end.bytes()});
}

// A line ends its paragraph when the next one is empty or indented. Each
// test compares the front of the next line, charged as the part it takes.
bool DosToWordStar::endsParagraph(const TextValue& nextLine) const {
  if (atLine(1070, [&] { return nextLine.empty(); })) return true;
  if (atLine(1075, [&] { return nextLine.leftEquals(2, INDENT); })) return true;
  return atLine(1080, [&] { return nextLine.leftEquals(1, constants_.tabText.bytes()); });
}

}  // namespace swapdoc
