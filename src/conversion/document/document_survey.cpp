#include "conversion/document/document_survey.h"

#include "conversion/conversion_tables.h"
#include "conversion/later_dot_commands.h"
#include "services/text/ascii.h"
#include "services/text/byte_values.h"

namespace swapdoc {

namespace {

constexpr std::uint8_t FORM_FEED_CODE = 12;

bool isSpaceByte(std::uint8_t byte) {
  return byte == BLANK || byte == TAB || byte == CR || byte == LF || byte == FORM_FEED_CODE;
}

bool isAsciiLetter(std::uint8_t byte) {
  return isLetter(static_cast<char>(byte));
}

bool isAsciiPunctuation(std::uint8_t byte) {
  return byte > BLANK && byte < DELETE && !isAsciiLetter(byte) && !(byte >= '0' && byte <= '9');
}

}  // namespace

std::string_view fileKindName(FileKind kind) {
  switch (kind) {
    case FileKind::Empty:
      return "empty";
    case FileKind::WordStar4:
      return "WordStar 3/4 document";
    case FileKind::WordStar5:
      return "WordStar 5-7 document";
    case FileKind::DosText:
      return "DOS text";
    case FileKind::LinuxText:
      return "Linux text";
    case FileKind::NotText:
      return "not text";
  }
  return "";
}

void DocumentSurveyor::feed(std::span<const std::uint8_t> bytes) {
  survey_.bytes += bytes.size();
  if (!sawEndMark_) {
    for (const std::uint8_t byte : bytes) {
      if (byte == EOF_MARK) {
        sawEndMark_ = true;
        break;
      }
      countByte(byte);
    }
  }
  reader_.feed(bytes);
}

FileSurvey DocumentSurveyor::finish() {
  reader_.finish();
  if (!lineStart_) lineEnd(LineEnd::Hard);
  if (textLineOpen_) ++textLines_;
  survey_.kind = kindOfBytes();
  const bool wordStar = survey_.kind == FileKind::WordStar4 || survey_.kind == FileKind::WordStar5;
  if (wordStar) {
    survey_.lines = documentLines_;
    survey_.words = documentWords_;
    survey_.printerName = reader_.printerName();
  } else {
    survey_.enhancements = {};
    survey_.dotCommands.clear();
    if (survey_.kind != FileKind::NotText) {
      survey_.lines = textLines_;
      survey_.words = textWords_;
    }
  }
  return survey_;
}

// The bytes of the text as they are, for telling a document from a text.
void DocumentSurveyor::countByte(std::uint8_t byte) {
  ++textBytes_;
  const auto low = static_cast<std::uint8_t>(byte & LOW_BITS);
  if (highLetterBefore_ && (isSpaceByte(low) || isAsciiPunctuation(byte))) ++highWordEnds_;
  highLetterBefore_ = false;
  if (low == LF) {
    if (previous_ == CR) ++crLineFeeds_;
    if (previous_ == SOFT_CR) ++softReturns_;
  }
  if (byte == LF) {
    ++lineFeeds_;
    ++textLines_;
    textLineOpen_ = false;
  } else {
    textLineOpen_ = true;
  }
  if (isSpaceByte(byte)) {
    byteInWord_ = false;
  } else if (!byteInWord_) {
    byteInWord_ = true;
    ++textWords_;
  }
  if (byte == 0) {
    ++nulBytes_;
  } else if (byte < BLANK && !isSpaceByte(byte) && byte != ESC) {
    if (enhancementOfCode(byte) || byte == SOFT_HYPHEN) {
      ++printCodes_;
    } else {
      ++oddControls_;
    }
  }
  if (byte >= HIGH_BIT && byte != SOFT_CR && byte != SOFT_SPACE) {
    ++highBytes_;
    highLetterBefore_ = isAsciiLetter(low);
  }
  // UTF-8: a lead byte and as many continuation bytes as it says.
  if (utf8Pending_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      --utf8Pending_;
      previous_ = byte;
      return;
    }
    ++badUtf8_;
    utf8Pending_ = 0;
  }
  if (byte >= 0xC2 && byte <= 0xDF) {
    utf8Pending_ = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    utf8Pending_ = 2;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    utf8Pending_ = 3;
  } else if (byte >= HIGH_BIT) {
    ++badUtf8_;
  }
  previous_ = byte;
}

FileKind DocumentSurveyor::kindOfBytes() const {
  if (survey_.bytes == 0) return FileKind::Empty;
  if (reader_.format() == DocumentFormat::WordStar5) return FileKind::WordStar5;
  // Zero bytes, or more than a few control codes that neither a text nor
  // a document holds.
  if (nulBytes_ * 100 > textBytes_ || oddControls_ * 20 > textBytes_) return FileKind::NotText;
  const bool highBitWords = highWordEnds_ > 0 && highWordEnds_ * 2 >= highBytes_;
  if (softReturns_ > 0 || printCodes_ > 0 || highBitWords) return FileKind::WordStar4;
  if (crLineFeeds_ > 0 || sawEndMark_) return FileKind::DosText;
  if (utf8Pending_ == 0 && badUtf8_ == 0) return FileKind::LinuxText;
  return FileKind::DosText;
}

void DocumentSurveyor::characters(std::span<const std::uint8_t> codes) {
  for (const std::uint8_t code : codes) {
    if (lineStart_ && !inNote_) {
      lineStart_ = false;
      dotLine_ = code == DOT;
      dotName_.clear();
      if (dotLine_) continue;
    }
    if (dotLine_ && !inNote_) {
      if (dotName_.size() < 2) dotName_.push_back(lowerCase(static_cast<char>(code)));
      continue;
    }
    softHyphen_ = false;
    if (code == BLANK || code == TAB) {
      inWord_ = false;
    } else if (!inWord_) {
      inWord_ = true;
      ++documentWords_;
    }
  }
}

void DocumentSurveyor::enhancement(Enhancement which) {
  survey_.enhancements[static_cast<std::size_t>(which)] = true;
}

// A word broken at a soft hyphen and a soft return is one word.
void DocumentSurveyor::lineEnd(LineEnd kind) {
  if (inNote_) {
    inWord_ = false;
    return;
  }
  ++documentLines_;
  if (dotLine_) {
    if (dotName_.starts_with(".")) {
      survey_.dotCommands.insert("..");
    } else if (dotName_.size() == 2 &&
               (isListedDotCommand(dotName_) || isLaterDotCommand(dotName_))) {
      survey_.dotCommands.insert("." + dotName_);
    }
  }
  if (!(kind == LineEnd::Soft && softHyphen_ && !dotLine_)) inWord_ = false;
  softHyphen_ = false;
  dotLine_ = false;
  lineStart_ = true;
}

}  // namespace swapdoc
