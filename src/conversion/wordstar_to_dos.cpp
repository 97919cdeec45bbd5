#include "conversion/wordstar_to_dos.h"

#include <array>
#include <optional>
#include <string_view>

#include "services/errors/run_error.h"
#include "services/files/channel_io.h"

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

constexpr std::uint8_t CR = 13;
constexpr std::uint8_t LF = 10;
constexpr std::uint8_t HIGH_BIT = 128;

bool isEither(const TextValue& answer, std::string_view upper, std::string_view lower) {
  return answer == upper || answer == lower;
}

}  // namespace

ConversionOutcome WordStarToDos::run() {
  showHelpAndAsk();
  if (!atLine(2110, [&] { return parts_.files.openFiles(); }))
    return ConversionOutcome::NoInputFile;
  atLine(2115, [&] {
    parts_.console.printLine("");
    parts_.console.printText(IN_PROGRESS);
    // A state left open by an earlier document must not turn this one's
    // marks inside out.
    parts_.tables.closeAllEnhancements();
  });
  filter();
  return ConversionOutcome::InputExhausted;
}

void WordStarToDos::showHelpAndAsk() {
  Console& console = parts_.console;
  atLine(2000, [&] { console.clearScreen(); });
  LineNumber line = 2005;
  for (const std::string_view text : HELP_SCREEN) {
    atLine(line, [&] { console.printLine(text); });
    line += 5;
  }
  atLine(2090, [&] {
    console.printLine("");
    parts_.answer = parts_.answers.promptInput(DOT_QUESTION);
  });
  atLine(2095, [&] { parts_.options.stripDotCommands = isEither(parts_.answer, "S", "s"); });
  atLine(2100, [&] { parts_.answer = parts_.answers.promptInput(ENHANCEMENT_QUESTION); });
  atLine(2105, [&] { parts_.options.replaceEnhancements = isEither(parts_.answer, "R", "r"); });
}

void WordStarToDos::filter() {
  TextValue& currentLine = parts_.variables.line;
  ChannelTable& channels = parts_.channels;
  atLine(2120, [&] { currentLine.clear(); });
  for (;;) {
    const std::optional<std::uint8_t> byte = atLine(2125, [&]() -> std::optional<std::uint8_t> {
      if (atEndOfFile(channels, INPUT_CHANNEL)) return std::nullopt;
      parts_.variables.byteOrLookAhead = readBytes(channels, INPUT_CHANNEL, 1);
      return parts_.variables.byteOrLookAhead.firstCode();
    });
    if (!byte) {
      // The last line counts even without a CR after it.
      if (!currentLine.empty()) finisher_.finishLine(currentLine);
      return;
    }
    if (takeByte(*byte)) endLine();
  }
}

bool WordStarToDos::takeByte(std::uint8_t byte) {
  TextValue& currentLine = parts_.variables.line;
  TextValue& held = parts_.variables.byteOrLookAhead;
  std::int16_t& code = parts_.variables.byteCode;
  code = byte;
  if (code > 30 && code < 128) {
    atLine(2125, [&] { currentLine.append(held.bytes()); });
    return false;
  }
  if (code > 127) {
    atLine(2130, [&] {
      code = static_cast<std::int16_t>(code - HIGH_BIT);
      held = TextValue::fromCode(held.store(), code);
    });
  }
  if (code > 31) {
    atLine(2135, [&] { currentLine.append(held.bytes()); });
    return false;
  }
  if (code == CR) return true;
  if (!atLine(2145, [&] { return parts_.options.replaceEnhancements; })) return false;
  replaceEnhancement(code);
  return false;
}

// Every row is examined; the one with this code toggles and adds its mark.
void WordStarToDos::replaceEnhancement(std::int16_t code) {
  TextValue& currentLine = parts_.variables.line;
  std::int16_t& index = parts_.variables.loopIndex;
  for (index = 1; index <= parts_.tables.enhancementCount; ++index) {
    EnhancementRow& row = parts_.tables.enhancementTable[static_cast<std::size_t>(index - 1)];
    if (atLine(2155, [&] { return row.code == code; })) {
      atLine(2160, [&] {
        currentLine.append(row.isOpen ? row.closeMark.bytes() : row.openMark.bytes());
        row.isOpen = !row.isOpen;
      });
    }
  }
}

// A CR, hard or soft: the line is finished; an LF after it goes with it, and
// any other byte is the document's next byte.
void WordStarToDos::endLine() {
  TextValue& currentLine = parts_.variables.line;
  ChannelTable& channels = parts_.channels;
  for (;;) {
    atLine(2140, [&] { finisher_.finishLine(currentLine); });
    const std::optional<std::uint8_t> next = atLine(2140, [&]() -> std::optional<std::uint8_t> {
      if (atEndOfFile(channels, INPUT_CHANNEL)) return std::nullopt;
      parts_.variables.byteOrLookAhead = readBytes(channels, INPUT_CHANNEL, 1);
      return parts_.variables.byteOrLookAhead.firstCode();
    });
    atLine(2120, [&] { currentLine.clear(); });
    if (!next || *next == LF || *next == (LF | HIGH_BIT)) return;
    if (!takeByte(*next)) return;
  }
}

}  // namespace swapdoc
