#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace swapdoc {

// The counts of a file's bytes that tell what kind of file it is, taken
// as the bytes come, whatever a reader makes of them: the signs WordStar
// leaves (high bits on word ends, soft returns and spaces, print codes),
// line ends, and bytes no text holds. In a WordStar 5 to 7 document the
// whole symmetrical sequences are passed over, since the bytes inside them
// are no text; the bytes of one that is not whole count as text. It holds
// at most one sequence's bytes (64 KiB) at a time.
struct ByteCounts {
  std::uint64_t textBytes = 0;  // up to the end mark
  std::uint64_t nulBytes = 0;   // in the whole file
  std::uint64_t oddControls = 0;
  std::uint64_t crLineFeeds = 0;
  std::uint64_t bareLineFeeds = 0;  // LF after neither CR nor a soft return
  std::uint64_t softReturns = 0;
  std::uint64_t softSpaces = 0;
  std::uint64_t softHyphens = 0;
  std::uint64_t pageFlags = 0;  // 8Ah
  std::uint64_t printCodes = 0;
  std::uint64_t formFeeds = 0;
  std::uint64_t pages = 0;  // between form feeds, those that hold more than blanks
  std::uint64_t escapes = 0;
  std::uint64_t dotLines = 0;
  std::uint64_t filledLines = 0;    // lines that hold more than their end
  std::uint64_t indentedLines = 0;  // of those, lines that begin with a blank
  std::uint64_t highBytes = 0;      // 80h and up, but for WordStar's soft codes
  std::uint64_t highLetters = 0;    // of those, a letter or digit without its high bit
  std::uint64_t highWordEnds = 0;   // a high letter before a blank, a line end or punctuation
  std::uint64_t highInside = 0;     // a high letter before another letter
  std::uint64_t highEndKinds = 0;   // how many different letters those word ends are
  std::uint64_t letters = 0;        // letters and blanks without their high bit
  bool validUtf8 = true;
  std::uint64_t lines = 0;
  std::uint64_t words = 0;
  std::optional<std::uint64_t> endMark;  // offset of the first end mark of the text
  // The bytes after it other than 1Ah (and in its record, NUL), in its
  // record and beyond, and the NUL and stray control bytes among them.
  struct After {
    std::uint64_t bytes = 0;
    std::uint64_t nulBytes = 0;
    std::uint64_t oddControls = 0;
  };
  After afterInRecord;
  After afterRecord;   // beyond the record, before the style library
  After afterLibrary;  // from where the header puts the style library on
  std::string title;   // the first line with more than blanks, as bytes
};

class ByteCensus {
 public:
  // `sequences`: the file is a WordStar 5 to 7 document, whose text starts
  // after its 128-byte header, and whose header puts its style library at
  // `library` (0 for none).
  void start(bool sequences, std::uint64_t textFrom, std::uint64_t library) {
    sequences_ = sequences;
    skip_ = textFrom;
    library_ = library;
  }
  void feed(std::span<const std::uint8_t> bytes);
  const ByteCounts& finish();
  const ByteCounts& counts() const { return counts_; }

 private:
  void take(std::uint8_t byte);
  void release();
  void plain(std::uint8_t byte, std::uint64_t offset);
  void countAfter(std::uint8_t byte, std::uint64_t offset);
  void count(std::uint8_t byte);
  void countUtf8(std::uint8_t byte);
  void countWordEnd();
  void countTitle(std::uint8_t byte);

  ByteCounts counts_;
  bool sequences_ = false;
  std::uint64_t offset_ = 0;
  std::uint64_t skip_ = 0;  // bytes of a header or sequence still to pass over
  std::uint64_t library_ = 0;
  // A sequence being gathered until its end shows whether it is whole.
  std::vector<std::uint8_t> held_;
  std::uint64_t heldAt_ = 0;
  std::size_t length_ = 0;
  std::uint8_t previous_ = LINE_START;
  bool highLetterBefore_ = false;
  std::uint8_t highLetter_ = 0;
  std::array<bool, 128> highEnds_{};
  bool inWord_ = false;
  bool pageOpen_ = false;
  bool lineOpen_ = false;
  bool lineStart_ = true;
  int utf8Pending_ = 0;
  bool titleDone_ = false;
  std::string titleLine_;

  static constexpr std::uint8_t LINE_START = 10;
};

}  // namespace swapdoc
