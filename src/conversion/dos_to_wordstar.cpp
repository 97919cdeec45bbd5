#include "conversion/dos_to_wordstar.h"

#include <array>
#include <string_view>

#include "services/errors/run_error.h"
#include "services/files/channel_io.h"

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

}  // namespace

ConversionOutcome DosToWordStar::run() {
  atLine(1000, [&] { console_.clearScreen(); });
  showHelp();
  if (!atLine(1045, [&] { return files_.openFiles(); })) return ConversionOutcome::NoInputFile;
  atLine(1050, [&] {
    console_.printLine("");
    console_.printText(IN_PROGRESS);
  });
  convert();
  return ConversionOutcome::InputExhausted;
}

void DosToWordStar::showHelp() {
  LineNumber line = 1005;
  for (const std::string_view text : HELP_SCREEN) {
    atLine(line, [&] { console_.printLine(text); });
    line += 5;
  }
}

// Each line waits for the one after it, which decides how it ends.
void DosToWordStar::convert() {
  TextValue& pendingLine = variables_.line;
  TextValue& nextLine = variables_.byteOrLookAhead;
  const bool empty = atLine(1055, [&] {
    if (atEndOfFile(channels_, INPUT_CHANNEL)) return true;
    pendingLine = readLine(channels_, INPUT_CHANNEL);
    return false;
  });
  if (empty) return;
  for (;;) {
    const bool last = atLine(1060, [&] {
      if (!atEndOfFile(channels_, INPUT_CHANNEL)) return false;
      writeText(channels_, OUTPUT_CHANNEL, (pendingLine + constants_.crlf).bytes());
      return true;
    });
    if (last) return;
    atLine(1065, [&] { nextLine = readLine(channels_, INPUT_CHANNEL); });
    if (endsParagraph(nextLine)) {
      atLine(1090, [&] {
        writeText(channels_, OUTPUT_CHANNEL, (pendingLine + constants_.crlf).bytes());
        pendingLine = nextLine;
        console_.printText(constants_.progressMarkText.bytes());
      });
    } else {
      atLine(1085, [&] {
        writeText(channels_, OUTPUT_CHANNEL, (pendingLine + constants_.softCrlf).bytes());
        pendingLine = nextLine;
      });
    }
  }
}

bool DosToWordStar::endsParagraph(const TextValue& nextLine) const {
  if (atLine(1070, [&] { return nextLine.empty(); })) return true;
  if (atLine(1075,
             [&] { return nextLine.left(2) == constants_.spaceText + constants_.spaceText; })) {
    return true;
  }
  return atLine(1080, [&] { return nextLine.left(1) == constants_.tabText; });
}

}  // namespace swapdoc
