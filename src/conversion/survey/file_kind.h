#pragma once

#include <cstdint>
#include <string_view>

#include "conversion/survey/byte_census.h"

namespace swapdoc {

// What a file is, for sorting an archive.
enum class FileKind : std::uint8_t {
  Empty,
  WordStar3To4,
  WordStar5To7,
  PrintFile,  // a WordStar document printed to disk
  DosText,
  LinuxText,
  OtherProgram,  // the text of another word processor's binary format
  NotText,
};
std::string_view fileKindName(FileKind kind);

// The files that to-dos and to-md take as WordStar documents when they
// choose among many: both releases, however sure the choice.
bool isWordStarDocument(FileKind kind);

// How a file begins, as far as a WordStar 5 to 7 header goes.
enum class HeaderShape : std::uint8_t { None, Whole, Damaged, CutShort };

struct KindJudgement {
  FileKind kind = FileKind::Empty;
  bool uncertain = false;  // the bytes show too little to be sure
};

// The one rule that sorts files by their bytes:
// - a 5 to 7 header, whole, damaged or cut short, makes a WordStar 5-7
//   document;
// - high bits on the ends of words but not inside them, soft returns, soft
//   spaces, soft hyphens or print codes make a WordStar 3/4 document, even
//   with a few NUL or stray control bytes; with high-bit word ends alone
//   and none of WordStar's editing codes or dot lines, a print file;
// - high bits inside words among NUL or control bytes, or binary bytes
//   that are mostly letters once their high bit is off, another program's
//   document;
// - more NUL bytes than 1 in 100 or control codes than 1 in 20: not text;
// - else text: DOS text with CR LF or an end mark, Linux text when it is
//   valid UTF-8 with LF alone, DOS text otherwise.
KindJudgement judgeKind(std::uint64_t fileBytes, HeaderShape header, const ByteCounts& counts);

}  // namespace swapdoc
