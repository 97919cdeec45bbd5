#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "conversion/document_format.h"
#include "conversion/markdown/document_events.h"
#include "conversion/sequence_frame.h"

namespace swapdoc {

// Reads a WordStar document fed to it in blocks of any size, as `to-dos`
// reads it (high bits, soft returns, soft hyphens, print codes, the header
// and sequences of WordStar 5 to 7, extended and PC characters), and tells
// `events` what it finds. A sequence counts only when it is whole: its
// length, the same length again before its closing 1Dh and that 1Dh, all
// inside the file; otherwise what one damaged byte leaves of it is read as
// plain text, or its 1Dh alone goes, as for to-dos; a sequence whose 1Dh
// was damaged is found from its trailer as to-dos finds it. For a document
// of WordStar 5 to 7 it holds the bytes that judge what a byte begins
// (BrokenOpenings::LOOK_AHEAD, 144 KiB) and one block between blocks,
// whatever the size of the document.
// What a bare LF (one after no CR) is in a WordStar 3/4 text: nothing, as
// the old utility reads it, or a hard return where the text's hard returns
// lost their CRs (hardReturnsWithoutCr over its first bytes).
enum class BareLineFeeds : std::uint8_t { Dropped, HardWhereCrsLost };

class WordStarReader {
 public:
  explicit WordStarReader(DocumentEvents& events,
                          BareLineFeeds bareLineFeeds = BareLineFeeds::Dropped)
      : events_(events), judgeLineFeeds_(bareLineFeeds == BareLineFeeds::HardWhereCrsLost) {}

  void feed(std::span<const std::uint8_t> bytes);
  // The end of the file: what is held is read as the end leaves it, and
  // the text ends.
  void finish();

  // Known once the first 128 bytes, or the end, have been fed.
  DocumentFormat format() const { return format_; }
  // From the header of a WordStar 5 to 7 document; empty for others.
  const std::string& printerName() const { return printerName_; }
  // Whether bare LFs are read as hard returns; known once the text's
  // first bytes have been fed.
  bool hardReturnsAreBareLineFeeds() const { return bareLineFeeds_; }

 private:
  // A note's text, read as a document of WordStar 5 to 7 without header.
  WordStarReader(DocumentEvents& events, bool inNote);

  // Reads what it can of `bytes`, which start at `offset` in the file,
  // and says how many it took; `atEnd` when nothing follows them. Stops at
  // a structure that needs more bytes than there are, asking for `need_`.
  std::size_t scan(std::span<const std::uint8_t> bytes, std::uint64_t offset, bool atEnd);
  std::size_t scanHeader(std::span<const std::uint8_t> bytes, bool atEnd);
  std::size_t scanWordStar3To4(std::span<const std::uint8_t> bytes);
  std::size_t scanWordStar5To7(std::span<const std::uint8_t> bytes, std::uint64_t offset,
                               bool atEnd);
  // Whether the byte `at` of `bytes` (`offset` in the file) opens a
  // sequence whose 1Dh was damaged; how many bytes after it are its rest.
  std::optional<std::uint32_t> brokenOpeningAt(std::span<const std::uint8_t> bytes,
                                               std::uint64_t offset, std::size_t at);
  // A document of WordStar 5 to 7 is read from a window of bytes that
  // reaches that far past the byte read.
  bool windowed() const {
    return headerRead_ && format_ == DocumentFormat::WordStar5To7 && !inNote_ && !ended_;
  }
  void scanWindow(bool atEnd);
  // A 1Dh and what follows it: the bytes it takes, 1 for a damaged one, or
  // 0 when more are needed.
  std::size_t takeSequence(std::span<const std::uint8_t> bytes, std::uint64_t offset, bool atEnd);
  void takeWhole(std::span<const std::uint8_t> contents, std::uint64_t offset);
  void readDamaged(std::span<const std::uint8_t> bytes, std::size_t count);
  void readNote(NoteKind kind, std::span<const std::uint8_t> text, std::uint64_t offset);
  bool takeLineFeed(std::uint8_t byte);
  // A control code, or a line end, of either release.
  void takeControl(std::uint8_t code, bool soft);
  void put(std::uint8_t code) {
    run_[runLength_++] = code;
    if (runLength_ == run_.size()) flushRun();
  }
  void flushRun();
  void endText();

  DocumentEvents& events_;
  bool headerRead_ = false;
  bool inNote_ = false;
  bool ended_ = false;
  bool afterCr_ = false;  // a line feed right after goes with the line end
  bool judgeLineFeeds_ = false;
  bool bareLineFeeds_ = false;
  DocumentFormat format_ = DocumentFormat::WordStar3To4;
  std::string printerName_;
  // Bytes of a structure that runs past the block fed, and how many it
  // needs in all before it can be read.
  std::vector<std::uint8_t> held_;
  std::size_t heldStart_ = 0;  // what is taken of a window held
  std::size_t need_ = 0;
  BrokenOpenings openings_;
  std::uint64_t clearUntil_ = 0;  // no damaged opening before it
  std::uint64_t offset_ = 0;      // of the first byte not yet taken
  std::array<std::uint8_t, 1024> run_{};
  std::size_t runLength_ = 0;
};

}  // namespace swapdoc
