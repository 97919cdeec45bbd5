#include "conversion/survey/document_survey.h"

#include <algorithm>
#include <charconv>

#include "conversion/conversion_tables.h"
#include "conversion/document_format.h"
#include "conversion/later_dot_commands.h"
#include "services/text/ascii.h"
#include "services/text/byte_values.h"
#include "services/text/pc_characters.h"

namespace swapdoc {

namespace {

constexpr std::size_t RECORD = 128;
// The header: the release byte, the printer driver's name (NUL-ended) and
// the offset of the style library, four bytes low first.
constexpr std::size_t RELEASE_AT = 4;
constexpr std::size_t PRINTER_AT = 5;
constexpr std::size_t PRINTER_LONGEST = 9;
constexpr std::size_t LIBRARY_POINTER_AT = 16;
constexpr std::uint8_t HEADER_LENGTH = 0x7D;
constexpr std::size_t LONGEST_TITLE = 80;
constexpr std::size_t LONGEST_DOT_LINE = 16;

// The reader's judgement, for a document of either release: LFs after no
// CR beside soft returns, and no CR LF at all.
bool lostTheirCrs(const ByteCounts& counts) {
  return counts.bareLineFeeds > 0 && counts.softReturns > 0 && counts.crLineFeeds == 0;
}

// "5.5" for 55h: two decimal digits, of the releases that wrote a header.
std::string releaseOf(std::uint8_t byte) {
  const int major = byte >> 4;
  const int minor = byte & 0x0F;
  if (major < 5 || major > 9 || minor > 9) return {};
  return std::to_string(major) + "." + std::to_string(minor);
}

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

std::string pcText(const std::string& bytes, bool lowBitsOnly) {
  std::string out;
  for (const char byte : bytes) {
    auto code = static_cast<std::uint8_t>(byte);
    if (lowBitsOnly) code &= LOW_BITS;
    if (code == TAB) code = BLANK;
    if (code < BLANK || code == DELETE) continue;
    appendUtf8(out, pcCharacter(code));
  }
  return out;
}

std::uint64_t number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

}  // namespace

void DocumentSurveyor::feed(std::span<const std::uint8_t> bytes) {
  const std::uint64_t offset = survey_.bytes;
  survey_.bytes += bytes.size();
  reader_.feed(bytes);
  if (headDecided_) {
    watchLibrary(bytes, offset);
    census_.feed(bytes);
    return;
  }
  const std::size_t wanted = std::min(bytes.size(), RECORD - head_.size());
  head_.insert(head_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(wanted));
  if (head_.size() < RECORD) return;
  decideHeader();
  watchLibrary(bytes.subspan(wanted), offset + wanted);
  census_.feed(bytes.subspan(wanted));
}

// The first record, or all there is of a shorter file, shows whether a
// header begins it; only then are its bytes counted.
void DocumentSurveyor::decideHeader() {
  headDecided_ = true;
  const std::span<const std::uint8_t> head(head_);
  if (head.size() == RECORD && isDocumentHeader(head)) {
    header_ = HeaderShape::Whole;
  } else if (head.size() == RECORD && isDamagedHeader(head)) {
    header_ = HeaderShape::Damaged;
  } else if (head.size() < RECORD && head.size() >= 3 && head[0] == SEQUENCE_MARK &&
             head[1] == HEADER_LENGTH && head[2] == 0) {
    header_ = HeaderShape::CutShort;
  }
  if (header_ != HeaderShape::None) takeHeader();
  census_.start(header_ != HeaderShape::None, header_ == HeaderShape::None ? 0 : RECORD,
                libraryPointer_);
  std::vector<std::uint8_t> held;
  held.swap(head_);
  census_.feed(held);
}

void DocumentSurveyor::takeHeader() {
  const std::span<const std::uint8_t> head(head_);
  if (head.size() > RELEASE_AT) {
    survey_.releaseByte = head[RELEASE_AT];
    survey_.release = releaseOf(head[RELEASE_AT]);
  }
  for (std::size_t at = PRINTER_AT; at < std::min(head.size(), PRINTER_AT + PRINTER_LONGEST);
       ++at) {
    if (head[at] <= BLANK || head[at] >= DELETE) break;
    survey_.printerName.push_back(static_cast<char>(head[at]));
  }
  if (head.size() >= LIBRARY_POINTER_AT + 4) {
    for (std::size_t at = 0; at < 4; ++at) {
      libraryPointer_ |= static_cast<std::uint64_t>(head[LIBRARY_POINTER_AT + at]) << (8 * at);
    }
  }
  watchLibrary(head, 0);
}

// The two bytes a style library begins with, wherever the pointer puts them.
void DocumentSurveyor::watchLibrary(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
  if (libraryPointer_ == 0) return;
  for (std::size_t at = 0; at < libraryBytes_.size(); ++at) {
    const std::uint64_t wanted = libraryPointer_ + at;
    if (wanted >= offset && wanted < offset + bytes.size()) {
      libraryBytes_[at] = bytes[wanted - offset];
    }
  }
}

FileSurvey DocumentSurveyor::finish() {
  reader_.finish();
  if (!lineStart_) lineEnd(LineEnd::Hard);
  if (!headDecided_) decideHeader();
  judge();
  return survey_;
}

void DocumentSurveyor::judge() {
  const ByteCounts& counts = census_.finish();
  const KindJudgement judgement = judgeKind(survey_.bytes, header_, counts);
  survey_.kind = judgement.kind;
  survey_.uncertain = judgement.uncertain;
  survey_.endMark = counts.endMark;
  Wholeness& whole = survey_.whole;
  whole.headerCutShort = header_ == HeaderShape::CutShort;
  whole.headerDamaged = header_ == HeaderShape::Damaged;
  // The header's own damage is said as such, not as a damaged sequence.
  if ((whole.headerCutShort || whole.headerDamaged) && whole.firstDamaged == 0) {
    --whole.damagedSequences;
    whole.firstDamaged.reset();
  }
  const bool library = libraryPointer_ > 0 && libraryBytes_[0] == EOF_MARK &&
                       libraryBytes_[1] >= 0 && libraryBytes_[1] != EOF_MARK;
  if (library) survey_.libraryAt = libraryPointer_;
  const bool document = isWordStarDocument(survey_.kind);
  if (survey_.kind == FileKind::WordStar5To7 && libraryPointer_ > 0 && !library) {
    whole.libraryMisses = true;
  }
  whole.bytesAfterEnd = counts.afterRecord.bytes + (library ? 0 : counts.afterLibrary.bytes);
  // In a last record the file does not fill, whatever follows the end mark
  // is no filler.
  if (counts.endMark && survey_.bytes < (*counts.endMark / RECORD + 1) * RECORD) {
    whole.bytesAfterEnd += counts.afterInRecord.bytes;
  }
  if (survey_.kind == FileKind::NotText || survey_.kind == FileKind::Empty) {
    whole.bytesAfterEnd = 0;
    survey_.endMark.reset();
  }
  // WordStar writes whole records: one cut short without the end mark has
  // lost the end of the text. With the mark the text is whole, only its
  // filler short.
  if (document && survey_.bytes % RECORD != 0 && !counts.endMark) {
    whole.lastRecordBytes = survey_.bytes % RECORD;
  }
  const bool text = survey_.kind != FileKind::NotText && survey_.kind != FileKind::Empty;
  if (text) whole.nulBytes = counts.nulBytes;
  if (whole.headerCutShort) {
    // What there is of the header is no text.
    survey_.lines = survey_.words = 0;
    survey_.title.clear();
    pages_ = 0;
  }
  if (isWordStarDocument(survey_.kind)) {
    // Release 3/4 by the reader's own judgement of its first bytes, which
    // to-md reads by; release 5 to 7 by the same signs over the whole text.
    const bool crsLost = survey_.kind == FileKind::WordStar3To4
                             ? reader_.hardReturnsAreBareLineFeeds()
                             : lostTheirCrs(counts);
    if (crsLost) whole.bareLineFeeds = counts.bareLineFeeds;
    if (pages_ > 0) survey_.pages = pages_;
    return;
  }
  if (survey_.kind == FileKind::DosText && counts.crLineFeeds > 0) {
    whole.bareLineFeeds = counts.bareLineFeeds;
  }
  survey_.words = 0;
  survey_.noteWords = 0;
  survey_.notes = {};
  survey_.enhancements = {};
  survey_.dotCommands.clear();
  survey_.release.clear();
  survey_.releaseByte.reset();
  survey_.printerName.clear();
  survey_.title.clear();
  survey_.lines = 0;
  whole.damagedSequences = 0;
  whole.firstDamaged.reset();
  if (!text) return;
  survey_.lines = counts.lines;
  survey_.words = counts.words;
  if (counts.formFeeds > 0 || survey_.kind == FileKind::PrintFile) survey_.pages = counts.pages;
  survey_.title = titleOfText(counts.title);
}

std::string DocumentSurveyor::titleOfText(const std::string& bytes) const {
  switch (survey_.kind) {
    case FileKind::LinuxText:
      return bytes;
    case FileKind::DosText:
      return pcText(bytes, false);
    default:
      return pcText(bytes, true);
  }
}

void DocumentSurveyor::characters(std::span<const std::uint8_t> codes) {
  for (const std::uint8_t code : codes) {
    if (inNote_) {
      if (code == BLANK || code == TAB) {
        noteInWord_ = false;
      } else if (!noteInWord_) {
        noteInWord_ = true;
        ++survey_.noteWords;
      }
      continue;
    }
    if (lineStart_) {
      lineStart_ = false;
      dotLine_ = code == DOT;
      dotLineText_.clear();
      if (dotLine_) continue;
    }
    if (dotLine_) {
      if (dotLineText_.size() < LONGEST_DOT_LINE) {
        dotLineText_.push_back(lowerCase(static_cast<char>(code)));
      }
      continue;
    }
    if (!titleDone_ && titleLine_.size() < LONGEST_TITLE * 2) {
      titleLine_.push_back(static_cast<char>(code));
    }
    softHyphen_ = false;
    if (code == BLANK || code == TAB) {
      inWord_ = false;
    } else if (!inWord_) {
      inWord_ = true;
      ++survey_.words;
    }
  }
}

void DocumentSurveyor::enhancement(Enhancement which) {
  survey_.enhancements[static_cast<std::size_t>(which)] = true;
}

void DocumentSurveyor::noteStart(NoteKind kind) {
  inNote_ = true;
  noteInWord_ = false;
  ++survey_.notes[static_cast<std::size_t>(kind)];
}

void DocumentSurveyor::damagedSequence(std::uint64_t offset) {
  if (survey_.whole.damagedSequences++ == 0) survey_.whole.firstDamaged = offset;
}

// A word broken at a soft hyphen and a soft return is one word.
void DocumentSurveyor::lineEnd(LineEnd kind) {
  if (inNote_) {
    noteInWord_ = false;
    return;
  }
  ++survey_.lines;
  if (dotLine_) {
    dotCommand();
  } else {
    textLine();
  }
  if (!(kind == LineEnd::Soft && softHyphen_ && !dotLine_)) inWord_ = false;
  softHyphen_ = false;
  dotLine_ = false;
  lineStart_ = true;
}

void DocumentSurveyor::dotCommand() {
  if (dotLineText_.starts_with(".")) {
    survey_.dotCommands.insert("..");
    return;
  }
  const std::string name = dotLineText_.substr(0, 2);
  if (name.size() == 2 && (isListedDotCommand(name) || isLaterDotCommand(name))) {
    survey_.dotCommands.insert("." + name);
  }
  const std::uint64_t value = number(trimmed(dotLineText_.substr(name.size())));
  if (name == "pa") {
    breakBefore_ = pageUsed_ > 0;
  } else if (name == "pl" && value > 0) {
    pageLength_ = value;
  } else if (name == "mt") {
    topMargin_ = value;
  } else if (name == "mb") {
    bottomMargin_ = value;
  } else if (name == "ls" && value > 0) {
    spacing_ = value;
  } else if (name == "cp") {
    if (pageUsed_ > 0 && pageUsed_ + value > bodyLines()) breakBefore_ = true;
  }
}

std::uint64_t DocumentSurveyor::bodyLines() const {
  return std::max<std::uint64_t>(1,
                                 pageLength_ - std::min(pageLength_, topMargin_ + bottomMargin_));
}

// A line of the text on the page: pages as the page length and margins
// give them, and a break where .pa or .cp asks.
void DocumentSurveyor::textLine() {
  if (pages_ == 0 || breakBefore_ || pageUsed_ + spacing_ > bodyLines()) {
    ++pages_;
    pageUsed_ = 0;
    breakBefore_ = false;
  }
  pageUsed_ += spacing_;
  if (titleDone_) return;
  const std::string title = trimmed(titleLine_);
  titleLine_.clear();
  if (title.empty()) return;
  survey_.title = pcText(title.substr(0, LONGEST_TITLE), false);
  titleDone_ = true;
}

}  // namespace swapdoc
