#include "conversion/markdown/wordstar_reader.h"

#include <algorithm>
#include <optional>

#include "conversion/markdown/bare_line_feeds.h"
#include "conversion/sequence_frame.h"
#include "services/text/byte_values.h"

namespace swapdoc {

namespace {

// The sequence types that hold text the author wrote.
constexpr std::uint8_t FOOTNOTE_SEQUENCE = 0x03;
constexpr std::uint8_t ENDNOTE_SEQUENCE = 0x04;
constexpr std::uint8_t ANNOTATION_SEQUENCE = 0x05;
constexpr std::uint8_t COMMENT_SEQUENCE = 0x06;
// A note's type byte is followed by its line count, its number (two bytes
// each) and a byte of flags before its text.
constexpr std::size_t NOTE_FIELDS = 5;
// The length of a sequence counts its type, contents, the length again and
// the closing 1Dh: at least the last three.
constexpr std::size_t SEQUENCE_TAIL = 3;
constexpr std::size_t SEQUENCE_LEAD = 3;  // 1Dh and the length

// Where the printer's name stands in the header, after the release byte,
// and its longest; a NUL ends it.
constexpr std::size_t PRINTER_NAME_AT = 5;
constexpr std::size_t PRINTER_NAME_LONGEST = 9;

}  // namespace

WordStarReader::WordStarReader(DocumentEvents& events, bool inNote)
    : events_(events), headerRead_(true), inNote_(inNote), format_(DocumentFormat::WordStar5To7) {}

void WordStarReader::feed(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    if (windowed()) {
      held_.insert(held_.end(), bytes.begin(), bytes.end());
      scanWindow(false);
      return;
    }
    if (held_.empty()) {
      const std::size_t taken = scan(bytes, offset_, false);
      offset_ += taken;
      bytes = bytes.subspan(taken);
      if (windowed()) continue;
      // What is left starts a structure that runs past these bytes.
      held_.assign(bytes.begin(), bytes.end());
      return;
    }
    // Only as many bytes as the structure held needs, so that the rest of
    // the block is read where it lies.
    const std::size_t wanted = need_ > held_.size() ? need_ - held_.size() : 1;
    const std::size_t added = std::min(wanted, bytes.size());
    held_.insert(held_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(added));
    bytes = bytes.subspan(added);
    if (held_.size() < need_) continue;
    const std::size_t taken = scan(held_, offset_, false);
    offset_ += taken;
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(taken));
  }
}

// The bytes held from the first not taken, as far as what follows them
// lets them be read; all of them `atEnd`. The window moves down once half
// of it is taken, so each byte is moved about once.
void WordStarReader::scanWindow(bool atEnd) {
  const std::size_t taken =
      scan(std::span<const std::uint8_t>(held_).subspan(heldStart_), offset_, atEnd);
  offset_ += taken;
  heldStart_ += taken;
  if (heldStart_ >= held_.size() / 2) {
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(heldStart_));
    heldStart_ = 0;
  }
}

void WordStarReader::finish() {
  while (windowed() && heldStart_ < held_.size()) scanWindow(true);
  while (!held_.empty() && !ended_) {
    const std::size_t taken = scan(held_, offset_, true);
    offset_ += taken;
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(taken));
  }
  held_.clear();
  heldStart_ = 0;
  endText();
}

std::size_t WordStarReader::scan(std::span<const std::uint8_t> bytes, std::uint64_t offset,
                                 bool atEnd) {
  if (ended_) return bytes.size();
  std::size_t taken = 0;
  if (!headerRead_) {
    taken = scanHeader(bytes, atEnd);
    if (!headerRead_) return 0;
  }
  if (judgeLineFeeds_ && format_ == DocumentFormat::WordStar3To4) {
    if (bytes.size() < BARE_LINE_FEEDS_WINDOW && !atEnd) {
      need_ = BARE_LINE_FEEDS_WINDOW;
      return 0;
    }
    judgeLineFeeds_ = false;
    bareLineFeeds_ =
        hardReturnsWithoutCr(bytes.first(std::min(bytes.size(), BARE_LINE_FEEDS_WINDOW)));
  }
  const std::span<const std::uint8_t> text = bytes.subspan(taken);
  taken += format_ == DocumentFormat::WordStar3To4 ? scanWordStar3To4(text)
                                                   : scanWordStar5To7(text, offset + taken, atEnd);
  flushRun();
  return ended_ ? bytes.size() : taken;
}

// The first 128 bytes decide how the document is read.
std::size_t WordStarReader::scanHeader(std::span<const std::uint8_t> bytes, bool atEnd) {
  if (bytes.size() < DOCUMENT_HEADER_SIZE && !atEnd) {
    need_ = DOCUMENT_HEADER_SIZE;
    return 0;
  }
  headerRead_ = true;
  if (!isDocumentHeader(bytes)) {
    events_.format(format_);
    // What one damaged byte leaves of a header counts as a damaged
    // sequence; the document is read as release 4.
    if (isDamagedHeader(bytes)) events_.damagedSequence(0);
    return 0;
  }
  format_ = DocumentFormat::WordStar5To7;
  events_.format(format_);
  for (std::size_t at = PRINTER_NAME_AT; at < PRINTER_NAME_AT + PRINTER_NAME_LONGEST; ++at) {
    const std::uint8_t byte = bytes[at];
    if (byte <= BLANK || byte >= DELETE) break;
    printerName_.push_back(static_cast<char>(byte));
  }
  return DOCUMENT_HEADER_SIZE;
}

// Release 3 or 4: every byte loses its high bit, which marked the end of a
// word, a soft return (8Dh) or a soft space (A0h).
std::size_t WordStarReader::scanWordStar3To4(std::span<const std::uint8_t> bytes) {
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const std::uint8_t byte = bytes[at];
    if (afterCr_ && takeLineFeed(byte)) continue;
    const auto code = static_cast<std::uint8_t>(byte & LOW_BITS);
    if (code >= BLANK && code < DELETE) {
      // The printing bytes that follow go into the run at once.
      const std::size_t end = std::min(bytes.size(), at + (run_.size() - runLength_));
      std::uint8_t* into = run_.data() + runLength_;
      *into++ = code;
      for (++at; at < end; ++at) {
        const auto next = static_cast<std::uint8_t>(bytes[at] & LOW_BITS);
        if (next < BLANK || next == DELETE) break;
        *into++ = next;
      }
      runLength_ = static_cast<std::size_t>(into - run_.data());
      if (runLength_ == run_.size()) flushRun();
      --at;
      continue;
    }
    if (byte == EOF_MARK) {
      endText();
      return at + 1;
    }
    takeControl(code, byte == SOFT_CR);
  }
  return bytes.size();
}

// Release 5 to 7: bytes 128 to 255 are PC characters, but for the soft
// return and the soft space; extended characters and sequences among the
// text.
std::size_t WordStarReader::scanWordStar5To7(std::span<const std::uint8_t> bytes,
                                             std::uint64_t offset, bool atEnd) {
  // What a byte begins may rest on bytes that far on.
  const std::size_t last = atEnd ? bytes.size()
                           : bytes.size() > BrokenOpenings::LOOK_AHEAD
                               ? bytes.size() - BrokenOpenings::LOOK_AHEAD
                               : 0;
  std::size_t at = 0;
  while (at < last) {
    const std::uint8_t byte = bytes[at];
    if (const std::optional<std::uint32_t> rest = brokenOpeningAt(bytes, offset, at)) {
      // Its damaged byte goes as its 1Dh would.
      flushRun();
      afterCr_ = false;
      events_.damagedSequence(offset + at);
      readDamaged(bytes.subspan(at + 1), *rest);
      at += 1 + *rest;
      continue;
    }
    if (afterCr_ && takeLineFeed(byte)) {
      ++at;
      continue;
    }
    if ((byte >= BLANK && byte < DELETE) || (byte > DELETE && byte != SOFT_CR)) {
      put(byte == SOFT_SPACE ? BLANK : byte);
      ++at;
      continue;
    }
    switch (byte) {
      case EOF_MARK:
        endText();
        return at + 1;
      case EXTENDED_LEAD_IN: {
        if (bytes.size() - at < 3 && !atEnd) {
          need_ = 3;
          return at;
        }
        // Without its trailer the lead-in frames nothing: its code is the
        // next byte of the text. Nor does it frame a damaged opening.
        if (bytes.size() - at >= 3 && bytes[at + 2] == EXTENDED_TRAILER &&
            !brokenOpeningAt(bytes, offset, at + 1) && !brokenOpeningAt(bytes, offset, at + 2)) {
          const std::uint8_t code = bytes[at + 1];
          if (code >= BLANK && code != DELETE) put(code);
          at += 3;
        } else {
          ++at;
        }
        continue;
      }
      case SEQUENCE_MARK: {
        const std::size_t taken = takeSequence(bytes.subspan(at), offset + at, atEnd);
        if (taken == 0) return at;
        at += taken;
        continue;
      }
      default:
        takeControl(byte & LOW_BITS, byte == SOFT_CR);
        ++at;
    }
  }
  return at;
}

std::optional<std::uint32_t> WordStarReader::brokenOpeningAt(std::span<const std::uint8_t> bytes,
                                                             std::uint64_t offset, std::size_t at) {
  if (offset + at < clearUntil_) return std::nullopt;
  const BrokenOpenings::Ahead ahead =
      openings_.ahead(offset + at, [&](std::uint64_t from, std::span<std::uint8_t> into) {
        if (from < offset || from - offset >= bytes.size()) return std::size_t{0};
        const std::size_t count =
            std::min<std::size_t>(into.size(), bytes.size() - (from - offset));
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from - offset), count,
                    into.begin());
        return count;
      });
  clearUntil_ = ahead.clearUntil;
  if (ahead.clearUntil != offset + at || ahead.there.kind != SequenceFrame::Kind::Damaged) {
    return std::nullopt;
  }
  return ahead.there.bytes;
}

namespace {

// Offsets count from the first length byte, after the opening 1Dh.
constexpr std::size_t LONGEST = 0xFFFF;
// Enough to judge any 1Dh: a sequence of the longest length, and whether
// one after it is whole.
constexpr std::size_t JUDGED_WITHIN = 1 + 2 * (2 + LONGEST) + 1;

std::size_t lengthOf(std::uint8_t low, std::uint8_t high) {
  return static_cast<std::size_t>(low | high << 8);
}

// The bytes after an opening 1Dh as a look for the judgement of it.
SequenceLook lookAt(std::span<const std::uint8_t> after) {
  return [after](std::size_t offset, std::span<std::uint8_t> into) -> std::size_t {
    if (offset >= after.size()) return 0;
    const std::size_t count = std::min(into.size(), after.size() - offset);
    std::copy_n(after.begin() + static_cast<std::ptrdiff_t>(offset), count, into.begin());
    return count;
  };
}

}  // namespace

// A whole sequence is taken whole. Of one that is not, one damaged byte
// may still show where it closes (a damaged length by its trailer, a
// damaged trailer or closing byte by its length): what lies up to there
// is read as plain text. Where nothing shows it, the 1Dh alone goes.
std::size_t WordStarReader::takeSequence(std::span<const std::uint8_t> bytes, std::uint64_t offset,
                                         bool atEnd) {
  const std::span<const std::uint8_t> after = bytes.subspan(1);
  const std::size_t length = after.size() >= 2 ? lengthOf(after[0], after[1]) : 0;
  if (after.size() < length + 2 && !atEnd) {
    need_ = SEQUENCE_LEAD + length;
    return 0;
  }
  // Whether it is whole rests on its own bytes alone, which are all here;
  // what is left of one that is not needs all that may show its close.
  const SequenceFrame frame = judgeSequence(lookAt(after));
  if (frame.kind == SequenceFrame::Kind::Whole) {
    takeWhole(after.subspan(2, length - SEQUENCE_TAIL), offset);
    return 1 + frame.bytes;
  }
  if (bytes.size() < JUDGED_WITHIN && !atEnd) {
    need_ = JUDGED_WITHIN;
    return 0;
  }
  flushRun();
  events_.damagedSequence(offset);
  const std::size_t damaged = std::min<std::size_t>(frame.bytes, after.size());
  if (damaged > 0) readDamaged(after, damaged);
  return 1 + damaged;
}

// What is left of a sequence that is not whole, its first `count` bytes
// of `bytes`, as plain text: the bytes that print, and its line ends where
// a line feed follows; every other byte goes.
void WordStarReader::readDamaged(std::span<const std::uint8_t> bytes, std::size_t count) {
  for (std::size_t at = 0; at < count; ++at) {
    const std::uint8_t byte = bytes[at];
    if (afterCr_ && takeLineFeed(byte)) continue;
    if (byte == CR || byte == SOFT_CR) {
      if (at + 1 < bytes.size() && (bytes[at + 1] & LOW_BITS) == LF) {
        takeControl(CR, byte == SOFT_CR);
      }
    } else if (byte >= BLANK && byte != DELETE && byte != SOFT_CR) {
      put(byte == SOFT_SPACE ? BLANK : byte);
    }
  }
  flushRun();
}

// The contents of a whole sequence: the text of a note, or nothing.
void WordStarReader::takeWhole(std::span<const std::uint8_t> contents, std::uint64_t offset) {
  if (contents.empty() || inNote_) return;
  const std::size_t textAt = std::min(contents.size(), 1 + NOTE_FIELDS);
  const std::span<const std::uint8_t> text = contents.subspan(textAt);
  const std::uint64_t textOffset = offset + SEQUENCE_LEAD + textAt;
  switch (contents.front()) {
    case FOOTNOTE_SEQUENCE:
      readNote(NoteKind::Footnote, text, textOffset);
      break;
    case ENDNOTE_SEQUENCE:
      readNote(NoteKind::Endnote, text, textOffset);
      break;
    case ANNOTATION_SEQUENCE:
      readNote(NoteKind::Annotation, text, textOffset);
      break;
    case COMMENT_SEQUENCE:
      readNote(NoteKind::Comment, text, textOffset);
      break;
    default:
      // Font tags and the rest change only the look.
      break;
  }
}

void WordStarReader::readNote(NoteKind kind, std::span<const std::uint8_t> text,
                              std::uint64_t offset) {
  flushRun();
  events_.noteStart(kind);
  WordStarReader note(events_, true);
  note.scan(text, offset, true);
  note.flushRun();
  events_.noteEnd();
}

// After a line end only a line feed, with or without its high bit, goes
// with it.
bool WordStarReader::takeLineFeed(std::uint8_t byte) {
  afterCr_ = false;
  return (byte & LOW_BITS) == LF;
}

void WordStarReader::takeControl(std::uint8_t code, bool soft) {
  switch (code) {
    case CR:
      flushRun();
      events_.lineEnd(soft ? LineEnd::Soft : LineEnd::Hard);
      afterCr_ = true;
      return;
    case TAB:
      put(TAB);
      return;
    case LF:
      if (bareLineFeeds_) {
        flushRun();
        events_.lineEnd(LineEnd::Hard);
      }
      return;
    case SOFT_HYPHEN:
      flushRun();
      events_.softHyphen();
      return;
    case BACKSPACE:
      flushRun();
      events_.backspace();
      return;
    default:
      if (const std::optional<Enhancement> enhancement = enhancementOfCode(code)) {
        flushRun();
        events_.enhancement(*enhancement);
      }
      // Any other control code goes.
      return;
  }
}

void WordStarReader::flushRun() {
  if (runLength_ == 0) return;
  events_.characters(std::span<const std::uint8_t>(run_.data(), runLength_));
  runLength_ = 0;
}

void WordStarReader::endText() {
  if (ended_) return;
  flushRun();
  ended_ = true;
  if (!inNote_) events_.textEnd();
}

}  // namespace swapdoc
