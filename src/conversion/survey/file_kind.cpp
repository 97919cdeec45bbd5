#include "conversion/survey/file_kind.h"

namespace swapdoc {

namespace {

// Below this many signs a kind is said with "(uncertain)".
constexpr std::uint64_t FEW_SIGNS = 3;
// The NUL and stray control bytes a WordStar document may hold, per byte,
// where it shows this many signs of WordStar for each of them.
constexpr std::uint64_t SIGNS_PER_STRAY = 4;

// The bytes after the end mark are the file's too where they are no
// filler: beyond its record, or in a record the file does not fill.
ByteCounts::After contentAfterEnd(std::uint64_t fileBytes, const ByteCounts& counts) {
  ByteCounts::After after = counts.afterRecord;
  after.bytes += counts.afterLibrary.bytes;
  after.nulBytes += counts.afterLibrary.nulBytes;
  after.oddControls += counts.afterLibrary.oddControls;
  if (counts.endMark && fileBytes < (*counts.endMark / 128 + 1) * 128) {
    after.bytes += counts.afterInRecord.bytes;
    after.nulBytes += counts.afterInRecord.nulBytes;
    after.oddControls += counts.afterInRecord.oddControls;
  }
  return after;
}

bool binaryBytes(const ByteCounts& counts) {
  return counts.nulBytes * 100 > counts.textBytes || counts.oddControls * 20 > counts.textBytes;
}

// Text before an end mark and binary bytes after it: a picture or a
// program whose bytes hold a 1Ah early.
bool binaryAfterEnd(std::uint64_t fileBytes, const ByteCounts& counts) {
  const ByteCounts::After after = contentAfterEnd(fileBytes, counts);
  const std::uint64_t all = counts.textBytes + after.bytes;
  return (counts.nulBytes + after.nulBytes) * 100 > all ||
         (counts.oddControls + after.oddControls) * 20 > all;
}

// WordStar 3 and 4 set the high bit of a word's last letter only: a high
// letter is followed by a blank, a line end or punctuation, hardly ever by
// another letter.
bool highBitsOnWordEnds(const ByteCounts& counts) {
  return counts.highWordEnds > 0 && counts.highInside * 4 <= counts.highLetters;
}

// Word ends alone say WordStar where they end words on several letters: a
// PC text's "daß" ends them on one.
bool wordEndsAlone(const ByteCounts& counts) {
  return highBitsOnWordEnds(counts) && counts.highEndKinds >= FEW_SIGNS;
}

std::uint64_t editingSigns(const ByteCounts& counts) {
  return counts.softReturns + counts.softSpaces + counts.softHyphens + counts.printCodes +
         counts.pageFlags;
}

std::optional<KindJudgement> wordStarOrPrint(const ByteCounts& counts) {
  const bool wordEnds = highBitsOnWordEnds(counts);
  const bool highInside = counts.highInside * 4 > counts.highLetters;
  const std::uint64_t editing = editingSigns(counts);
  // High bytes that make valid UTF-8 are a Linux text's characters.
  if (counts.validUtf8 && counts.highBytes > 0) return std::nullopt;
  if (highInside && counts.softReturns == 0) return std::nullopt;
  if (editing == 0 && !wordEndsAlone(counts)) return std::nullopt;
  const std::uint64_t signs = editing + (wordEnds ? counts.highWordEnds : 0);
  const std::uint64_t strays = counts.nulBytes + counts.oddControls;
  if (binaryBytes(counts) && signs < strays * SIGNS_PER_STRAY) return std::nullopt;
  if (editing == 0 && counts.dotLines == 0) {
    // Printed, a document keeps its word ends' high bits on many words, and
    // no other high byte: a PC text's "daß" now and then is no print file.
    const bool many = counts.highWordEnds * 10 >= counts.words;
    const bool otherHigh = (counts.highBytes - counts.highLetters) * 4 > counts.highLetters;
    if (!many || otherHigh) return std::nullopt;
    // What printing adds: form feeds, the printer's escape codes, or the
    // page offset in front of every line.
    const bool offset =
        counts.filledLines >= 2 && counts.indentedLines * 10 >= counts.filledLines * 9;
    if (counts.formFeeds > 0 || counts.escapes > 0 || offset) {
      return KindJudgement{FileKind::PrintFile, counts.highWordEnds < FEW_SIGNS};
    }
  }
  return KindJudgement{FileKind::WordStar3To4, signs < FEW_SIGNS && counts.softReturns == 0};
}

std::optional<KindJudgement> otherProgram(std::uint64_t fileBytes, const ByteCounts& counts) {
  // A program or an archive whose bytes hold a 1Ah early shows a little
  // such "text" before it and binary after it: that is not text.
  const ByteCounts::After after = contentAfterEnd(fileBytes, counts);
  if (after.bytes > 0 &&
      (after.nulBytes * 100 > after.bytes || after.oddControls * 20 > after.bytes)) {
    return std::nullopt;
  }
  const bool strays = counts.nulBytes > 0 || counts.oddControls > 0;
  if (strays && counts.highLetters >= 8 && counts.highInside * 4 > counts.highLetters &&
      !counts.validUtf8) {
    return KindJudgement{FileKind::OtherProgram, false};
  }
  // Mostly letters and blanks once the high bit is off, where random bytes
  // would give some four in ten.
  if (binaryBytes(counts) && counts.letters * 10 >= counts.textBytes * 6) {
    return KindJudgement{FileKind::OtherProgram, true};
  }
  return std::nullopt;
}

}  // namespace

std::string_view fileKindName(FileKind kind) {
  switch (kind) {
    case FileKind::Empty:
      return "empty";
    case FileKind::WordStar3To4:
      return "WordStar 3/4 document";
    case FileKind::WordStar5To7:
      return "WordStar 5-7 document";
    case FileKind::PrintFile:
      return "WordStar print file";
    case FileKind::DosText:
      return "DOS text";
    case FileKind::LinuxText:
      return "Linux text";
    case FileKind::OtherProgram:
      return "document of another program";
    case FileKind::NotText:
      return "not text";
  }
  return "";
}

bool isWordStarDocument(FileKind kind) {
  return kind == FileKind::WordStar3To4 || kind == FileKind::WordStar5To7;
}

KindJudgement judgeKind(std::uint64_t fileBytes, HeaderShape header, const ByteCounts& counts) {
  if (fileBytes == 0) return {FileKind::Empty, false};
  if (header != HeaderShape::None) {
    return {FileKind::WordStar5To7, header == HeaderShape::Damaged};
  }
  if (const std::optional<KindJudgement> wordStar = wordStarOrPrint(counts)) return *wordStar;
  if (const std::optional<KindJudgement> other = otherProgram(fileBytes, counts)) return *other;
  if (binaryBytes(counts) || binaryAfterEnd(fileBytes, counts)) return {FileKind::NotText, false};
  const bool lineEnds = counts.crLineFeeds + counts.bareLineFeeds > 0;
  if (counts.crLineFeeds > 0 || counts.endMark) {
    return {FileKind::DosText, counts.crLineFeeds == 0 && counts.bareLineFeeds == 0};
  }
  if (counts.validUtf8) return {FileKind::LinuxText, !lineEnds};
  return {FileKind::DosText, true};
}

}  // namespace swapdoc
