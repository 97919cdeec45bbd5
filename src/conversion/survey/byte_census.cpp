/*
 * Tallies a file's bytes in one forward pass, so that what kind of text it holds can be told from
 * the counts. Each byte first goes through framing, which drops the header and whole sequences and
 * holds back a sequence until its last byte shows whether it is whole. What passes as text is
 * counted by a small state machine that remembers the previous byte, the open word, line and page,
 * and a high letter not yet judged. The first end mark in the text switches the rest of the file
 * to separate tallies. The setup must come before the first byte, and the closing call settles
 * what is still open.
 */
#include "conversion/survey/byte_census.h"

#include "conversion/document_format.h"
#include "conversion/markdown/document_events.h"
#include "services/text/ascii.h"
#include "services/text/byte_values.h"

namespace swapdoc {

namespace {

constexpr std::uint8_t PAGE_FLAG = 0x8A;
constexpr std::uint8_t ACTIVE_SOFT_HYPHEN = 0x1E;
constexpr std::size_t LONGEST_TITLE = 80;
// A sequence's 1Dh and its two length bytes.
constexpr std::size_t SEQUENCE_LEAD = 3;

bool isSpaceByte(std::uint8_t byte) {
  return byte == BLANK || byte == TAB || byte == CR || byte == LF || byte == FORM_FEED;
}

bool isGraphic(std::uint8_t low) {
  return low > BLANK && low < DELETE;
}

bool isLetterOrDigit(std::uint8_t low) {
  return isLetter(static_cast<char>(low)) || (low >= '0' && low <= '9');
}

}  // namespace

void ByteCensus::feed(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) take(byte);
}

// The offset moves on for skipped and held bytes too, so the offsets recorded are positions in the
// file.
void ByteCensus::take(std::uint8_t byte) {
  const std::uint64_t offset = offset_++;
  if (counts_.endMark) {
    countAfter(byte, offset);
    return;
  }
  if (skip_ > 0) {
    --skip_;
    return;
  }
  // While a sequence is held, its bytes are not examined as text: an end mark or another 1Dh
  // inside it has no effect unless the sequence proves not to be whole.
  if (!held_.empty()) {
    held_.push_back(byte);
    if (held_.size() == SEQUENCE_LEAD) {
      length_ = held_[1] | static_cast<std::size_t>(held_[2]) << 8;
      // The least a sequence holds after its length: its type, the length
      // again and the closing 1Dh.
      if (length_ < SEQUENCE_LEAD + 1) release();
    } else if (held_.size() == SEQUENCE_LEAD + length_) {
      // With length 4 the sequence takes 7 bytes, such as 1Dh 04h 00h, a type byte, 04h 00h 1Dh;
      // the length again stands at indexes 4 and 5, the closing 1Dh at 6.
      const std::size_t end = held_.size();
      if (held_[end - 3] == held_[1] && held_[end - 2] == held_[2] &&
          held_[end - 1] == SEQUENCE_MARK) {
        held_.clear();
      } else {
        release();
      }
    }
    return;
  }
  if (sequences_ && byte == SEQUENCE_MARK) {
    held_.push_back(byte);
    heldAt_ = offset;
    return;
  }
  plain(byte, offset);
}

// A sequence that is not whole: its 1Dh goes, and the bytes after it are
// text, where no sequence is looked for again.
void ByteCensus::release() {
  // Nothing held means nothing replayed, so the end of the file may call this at any time.
  std::vector<std::uint8_t> bytes;
  bytes.swap(held_);
  for (std::size_t at = 1; at < bytes.size(); ++at) plain(bytes[at], heldAt_ + at);
}

void ByteCensus::countAfter(std::uint8_t byte, std::uint64_t offset) {
  if (byte == EOF_MARK) return;
  constexpr std::uint64_t RECORD = 128;
  // A mark at offset 300 lies in the record from 256 to 383, so offset 384 is the first beyond it.
  const bool inRecord = offset < (*counts_.endMark / RECORD + 1) * RECORD;
  // The rest of the mark's record is filled with 1Ah or NUL bytes.
  if (inRecord && byte == 0) return;
  ByteCounts::After& after = inRecord                             ? counts_.afterInRecord
                             : library_ > 0 && offset >= library_ ? counts_.afterLibrary
                                                                  : counts_.afterRecord;
  ++after.bytes;
  if (byte == 0) {
    ++after.nulBytes;
  } else if (byte < BLANK && !isSpaceByte(byte) && byte != ESC) {
    ++after.oddControls;
  }
}

void ByteCensus::plain(std::uint8_t byte, std::uint64_t offset) {
  // Needed for replayed bytes: an end mark among them sends those after it to the other tallies.
  if (counts_.endMark) {
    countAfter(byte, offset);
    return;
  }
  if (byte == EOF_MARK) {
    counts_.endMark = offset;
    return;
  }
  count(byte);
}

const ByteCounts& ByteCensus::finish() {
  // Held bytes go first, since replaying them can change every state settled below.
  release();
  if (highLetterBefore_) countWordEnd();
  highLetterBefore_ = false;
  if (lineOpen_) ++counts_.lines;
  lineOpen_ = false;
  if (utf8Pending_ > 0) counts_.validUtf8 = false;
  countTitle(LF);
  return counts_;
}

void ByteCensus::count(std::uint8_t byte) {
  // This shortcut must leave the same state as the long way. The line is already open here,
  // because some byte other than a line feed came before on it.
  ++counts_.textBytes;
  // Most bytes print inside a line, after no high letter: a word's.
  if (byte > BLANK && byte < DELETE && !lineStart_ && !highLetterBefore_ && utf8Pending_ == 0) {
    if (!inWord_) {
      inWord_ = true;
      ++counts_.words;
      if (!pageOpen_) ++counts_.pages;
      pageOpen_ = true;
    }
    if (isLetter(static_cast<char>(byte))) ++counts_.letters;
    if (!titleDone_) countTitle(byte);
    previous_ = byte;
    return;
  }
  const auto low = static_cast<std::uint8_t>(byte & LOW_BITS);
  // A high letter is judged by the byte after it: E5h (e with its high bit) before a blank is a
  // word end, before "r" it is inside a word.
  if (highLetterBefore_) {
    if (isLetterOrDigit(low)) {
      ++counts_.highInside;
    } else {
      countWordEnd();
    }
    highLetterBefore_ = false;
  }
  if (byte == LF) {
    if (previous_ == CR) {
      ++counts_.crLineFeeds;
    } else if (previous_ == SOFT_CR) {
      ++counts_.softReturns;
    } else {
      ++counts_.bareLineFeeds;
    }
  } else if (byte == PAGE_FLAG && (previous_ == CR || previous_ == SOFT_CR)) {
    ++counts_.pageFlags;
    if (previous_ == SOFT_CR) ++counts_.softReturns;
  }
  if (lineStart_ && byte == DOT) ++counts_.dotLines;
  if (lineStart_ && byte != CR && byte != LF) {
    ++counts_.filledLines;
    if (byte == BLANK) ++counts_.indentedLines;
  }
  // 8Ah begins a line as LF does, so a dot after it counts as a dot command.
  lineStart_ = low == LF;
  if (byte == LF) {
    ++counts_.lines;
    lineOpen_ = false;
  } else {
    lineOpen_ = true;
  }
  if (isSpaceByte(byte) || byte == SOFT_SPACE || byte == SOFT_CR) {
    inWord_ = false;
  } else if (!inWord_) {
    inWord_ = true;
    ++counts_.words;
    // A page counts at its first word, so "a", two form feeds and "b" make 2 pages, not 3.
    if (!pageOpen_) ++counts_.pages;
    pageOpen_ = true;
  }
  if (byte == FORM_FEED) pageOpen_ = false;
  if (byte == 0) {
    ++counts_.nulBytes;
  } else if (byte == FORM_FEED) {
    ++counts_.formFeeds;
  } else if (byte == ESC) {
    ++counts_.escapes;
  } else if (byte == SOFT_HYPHEN || byte == ACTIVE_SOFT_HYPHEN) {
    ++counts_.softHyphens;
  } else if (byte < BLANK && !isSpaceByte(byte)) {
    // The extended character brackets are ordinary only in a WordStar 5 to 7 document; elsewhere
    // they count as odd.
    if (enhancementOfCode(byte)) {
      ++counts_.printCodes;
    } else if (!(sequences_ && (byte == EXTENDED_LEAD_IN || byte == EXTENDED_TRAILER))) {
      ++counts_.oddControls;
    }
  }
  if (byte == SOFT_SPACE) {
    ++counts_.softSpaces;
  } else if (byte >= HIGH_BIT && byte != SOFT_CR && byte != PAGE_FLAG) {
    ++counts_.highBytes;
    if (isGraphic(low)) {
      ++counts_.highLetters;
      highLetterBefore_ = true;
      highLetter_ = low;
    }
  }
  if (isLetter(static_cast<char>(low)) || low == BLANK) ++counts_.letters;
  if (byte >= HIGH_BIT || utf8Pending_ > 0) countUtf8(byte);
  if (!titleDone_) countTitle(byte);
  previous_ = byte;
}

void ByteCensus::countWordEnd() {
  ++counts_.highWordEnds;
  // The index is a letter without its high bit, so it stays within the 128 entries.
  if (!highEnds_[highLetter_]) {
    highEnds_[highLetter_] = true;
    ++counts_.highEndKinds;
  }
}

// UTF-8: a lead byte and as many continuation bytes as it says.
void ByteCensus::countUtf8(std::uint8_t byte) {
  if (utf8Pending_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      --utf8Pending_;
      return;
    }
    // The byte that broke the character is then judged afresh, as it may be a lead byte itself.
    counts_.validUtf8 = false;
    utf8Pending_ = 0;
  }
  if (byte >= 0xC2 && byte <= 0xDF) {
    utf8Pending_ = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    utf8Pending_ = 2;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    utf8Pending_ = 3;
  } else if (byte >= HIGH_BIT) {
    counts_.validUtf8 = false;
  }
}

// The first line that holds more than blanks and is no dot command, its
// blanks at both ends taken off.
void ByteCensus::countTitle(std::uint8_t byte) {
  if (titleDone_) return;
  if (byte != LF) {
    // Gathers up to 320 bytes, so that leading blanks leave room for a title of 80.
    if (byte != CR && byte != SOFT_CR && titleLine_.size() < LONGEST_TITLE * 4) {
      titleLine_.push_back(static_cast<char>(byte));
    }
    return;
  }
  const std::size_t first = titleLine_.find_first_not_of(" \t\f");
  if (first != std::string::npos && titleLine_.front() != '.') {
    const std::size_t last = titleLine_.find_last_not_of(" \t\f");
    counts_.title = titleLine_.substr(first, std::min(last + 1 - first, LONGEST_TITLE));
    titleDone_ = true;
  }
  titleLine_.clear();
}

}  // namespace swapdoc
