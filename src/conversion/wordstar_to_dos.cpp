#include "conversion/wordstar_to_dos.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "conversion/help_screen.h"
#include "conversion/kept_bytes.h"
#include "services/errors/run_error.h"
#include "services/files/channel_io.h"
#include "services/text/byte_values.h"

namespace swapdoc {

namespace {

constexpr std::array<std::string_view, 17> HELP_SCREEN{
    "          ===WORDSTAR to DOS SWAPDOC ===",
    "",
    "This routine converts a WordStar 'document' file",
    "  into standard DOS format.  All 'high bit' characters",
    "  are converted to their 'low bit' equivalents.",
    "All 'soft' hyphens are stripped, except that any hyphens",
    "  at the ends of lines are retained.",
    "",
    "You can either strip or retain lines that contain dot commands.",
    "As another option, you can either strip all print enhancements",
    "  or replace certain enhancement codes as follows:",
    "",
    "    underline (^S) becomes  << ... >>",
    "     boldface (^B) becomes <<< ... >>>",
    "  superscript (^T) becomes  <^ ... ^>",
    "    subscript (^V) becomes  <_ ... _>",
    "",
};

constexpr std::string_view DOT_QUESTION = "Strip or Retain dot commands (s/r):";
constexpr std::string_view ENHANCEMENT_QUESTION = "Strip or Replace print enhancements (s/r):";
constexpr std::string_view IN_PROGRESS = "Conversion in progress...";

// The store's room with which reading a byte into the held byte and taking
// its high bit away cannot fail: each builds a text of one byte while the
// old one exists.
constexpr std::size_t ROOM_FOR_HELD = 4 * TextStore::chargeFor(1);

bool isEither(const TextValue& answer, std::string_view upper, std::string_view lower) {
  return answer == upper || answer == lower;
}

}  // namespace

ConversionOutcome WordStarToDos::run(ConversionFiles& files) {
  showHelpAndAsk();
  if (!atLine(2110, [&] { return files.openFiles(); })) return ConversionOutcome::NoInputFile;
  convertOpenFiles();
  return ConversionOutcome::InputExhausted;
}

void WordStarToDos::convertOpenFiles() {
  atLine(2115, [&] {
    context_.console.printLine("");
    context_.console.printText(IN_PROGRESS);
    // A state left open by an earlier document must not turn this one's
    // marks inside out.
    state_.tables.closeAllEnhancements();
  });
  filter();
}

void WordStarToDos::showHelpAndAsk() {
  Console& console = context_.console;
  atLine(2000, [&] { console.clearScreen(); });
  printHelpScreen(console, 2005, HELP_SCREEN);
  atLine(2090, [&] {
    console.printLine("");
    context_.answer = context_.answers.promptInput(DOT_QUESTION);
  });
  atLine(2095, [&] { state_.options.stripDotCommands = isEither(context_.answer, "S", "s"); });
  atLine(2100, [&] { context_.answer = context_.answers.promptInput(ENHANCEMENT_QUESTION); });
  atLine(2105, [&] { state_.options.replaceEnhancements = isEither(context_.answer, "R", "r"); });
}

void WordStarToDos::filter() {
  TextValue& currentLine = state_.variables.currentLine();
  ChannelTable& channels = context_.channels;
  atLine(2120, [&] { currentLine.clear(); });
  const DocumentBeginning beginning =
      atLine(2125, [&] { return takeDocumentHeader(channels, INPUT_CHANNEL); });
  format_ = beginning.format;
  finisher_.readLinesOf(format_);
  reading_ = {};
  openings_ = {};
  clearUntil_ = 0;
  damaged_ = {};
  if (beginning.damagedHeader) noteDamage(0);
  for (;;) {
    if (atLine(2125, [&] { return atTextEnd(); })) {
      endText();
      return;
    }
    const Step step =
        format_ == DocumentFormat::WordStar3To4 ? filterStep() : filterWordStar5Step();
    if (step == Step::TextEnd) {
      endText();
      return;
    }
  }
}

// Inside a structure of a WordStar 5 to 7 document an end mark is one of its
// bytes: only the end of the data ends the text there. A lead-in's code
// with no byte after it is still a byte of the text.
bool WordStarToDos::atTextEnd() {
  using Within = WordStar5Reading::Within;
  if (format_ == DocumentFormat::WordStar5To7 && reading_.within != Within::Text) {
    return reading_.within != Within::Code && atEndOfData(context_.channels, INPUT_CHANNEL);
  }
  return atEndOfFile(context_.channels, INPUT_CHANNEL);
}

// The last line counts even without a CR after it.
void WordStarToDos::endText() {
  TextValue& currentLine = state_.variables.currentLine();
  if (!currentLine.empty()) finisher_.finishLine(currentLine);
}

// Kept bytes, 31 to 127 kept as read (2125) and 160 to 255 without the high
// bit (2135), are the end test, the read, the keep test and the append of
// each, done for the whole run at once where every append provably fits.
// The held byte is left as the statements would leave it, since it counts
// in the store. Every other byte, and a kept one the store may refuse, goes
// through the statements one at a time.
WordStarToDos::Step WordStarToDos::filterStep() {
  if (state_.pace != ConversionPace::AtOnce || !roomForSpans()) {
    filterByteOneAtATime();
    return Step::Going;
  }
  TextValue& currentLine = state_.variables.currentLine();
  // Each scan makes the end test of its first byte, reading the next record
  // where the statements would; its last kept byte is the held one, unless
  // an unkept byte at hand follows: that one is held next, by statements
  // that cannot fail here, and nothing in between looks at the held byte.
  while (roomForSpans()) {
    // With nothing gathered yet, the line is whatever comes next.
    if (currentLine.empty()) finishLinesAtHand();
    const std::size_t room = currentLine.growthRoom();
    const Scanned run = atLine(
        2125, [&] { return scanText(context_.channels, INPUT_CHANNEL, UNKEPT_BYTES, room); });
    if (!run.bytes.empty()) {
      currentLine.appendEach(
          std::string_view(reinterpret_cast<const char*>(run.bytes.data()), run.bytes.size()),
          [](char c) { return static_cast<char>(c & LOW_BITS); });
      if (run.end != ScanEnd::Stop) {
        atLine(2125, [&] { holdByte(static_cast<std::uint8_t>(run.bytes.back() & LOW_BITS)); });
      }
    }
    if (run.end == ScanEnd::Paused) continue;
    if (run.end != ScanEnd::Stop) break;
    takeUnkeptByte();
  }
  return Step::Going;
}

// Whether kept bytes can be taken a run at a time and unkept ones at once:
// the line can grow, and a byte can be held, without any statement failing.
bool WordStarToDos::roomForSpans() const {
  const TextStore& store = context_.channels.store();
  // The line's room counts the held byte as the one byte it is once a
  // byte is read: until then (the first byte of a run) the statements go.
  return state_.variables.heldByte().length() == 1 &&
         state_.variables.currentLine().growthRoom() > 0 &&
         store.capacity() - store.used() >= ROOM_FOR_HELD;
}

// The read (2125) and the high bit's removal (2130) of an unkept byte, then
// what its code asks for.
void WordStarToDos::takeUnkeptByte() {
  static constexpr StopBytes NO_STOP{};
  const Scanned one =
      atLine(2125, [&] { return scanText(context_.channels, INPUT_CHANNEL, NO_STOP, 1); });
  const auto code = static_cast<std::uint8_t>(one.bytes.front() & LOW_BITS);
  atLine(2130, [&] { holdByte(code); });
  if (code == CR) {
    endLine();
  } else if (state_.options.replaceEnhancements) {
    replaceEnhancement(code);
  }
}

void WordStarToDos::holdByte(std::uint8_t code) {
  const auto byte = static_cast<char>(code);
  state_.variables.heldByte().assign(std::string_view(&byte, 1));
}

// Lines 2125 to 2165 for the next byte, statement by statement.
void WordStarToDos::filterByteOneAtATime() {
  TextValue& currentLine = state_.variables.currentLine();
  TextValue& held = state_.variables.heldByte();
  auto code = atLine(2125, [&] {
    readBytes(context_.channels, INPUT_CHANNEL, 1, held);
    return static_cast<std::int16_t>(held.firstCode());
  });
  if (code > 30 && code < HIGH_BIT) {
    atLine(2125, [&] { currentLine.append(held.bytes()); });
    return;
  }
  if (code > 127) {
    atLine(2130, [&] {
      code = static_cast<std::int16_t>(code - HIGH_BIT);
      held = TextValue::fromCode(held.store(), code);
    });
  }
  if (code > 31) {
    atLine(2135, [&] { currentLine.append(held.bytes()); });
    return;
  }
  if (code == CR) {
    endLine();
    return;
  }
  if (state_.options.replaceEnhancements) replaceEnhancement(static_cast<std::uint8_t>(code));
}

// Every row is examined; the one with this code toggles and adds its mark.
void WordStarToDos::replaceEnhancement(std::uint8_t code) {
  TextValue& currentLine = state_.variables.currentLine();
  for (int index = 1; index <= state_.tables.enhancementCount; ++index) {
    EnhancementRow& row = state_.tables.enhancementTable[static_cast<std::size_t>(index - 1)];
    if (row.code != code) continue;
    atLine(2160, [&] {
      currentLine.append(row.isOpen ? row.closeMark.bytes() : row.openMark.bytes());
      row.isOpen = !row.isOpen;
    });
  }
}

// A CR, hard or soft: the line is finished; an LF after it goes with it, and
// any other byte is left for the filter as the document's next byte.
void WordStarToDos::endLine() {
  static constexpr StopBytes ALL_BUT_LINE_FEEDS = StopBytes::allBut({LF, LF | HIGH_BIT});
  TextValue& currentLine = state_.variables.currentLine();
  atLine(2140, [&] {
    finisher_.finishLine(currentLine);
    if (!brokenOpeningNext()) scanText(context_.channels, INPUT_CHANNEL, ALL_BUT_LINE_FEEDS, 1);
  });
  atLine(2120, [&] { currentLine.clear(); });
}

}  // namespace swapdoc
