#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "conversion/markdown/document_events.h"
#include "conversion/markdown/wordstar_reader.h"
#include "conversion/survey/byte_census.h"
#include "conversion/survey/file_kind.h"

namespace swapdoc {

constexpr std::size_t NOTE_KINDS = 4;

// What shows that a file is not whole as it was written.
struct Wholeness {
  bool headerCutShort = false;  // a 5 to 7 header that the file ends inside
  bool headerDamaged = false;   // one that keeps two of its three framings
  std::uint64_t damagedSequences = 0;
  std::optional<std::uint64_t> firstDamaged;  // the offset of the first one's 1Dh
  std::uint64_t bareLineFeeds = 0;            // hard returns without their CR
  // Bytes after the record that holds the end mark, other than the 1Ah
  // filler and a 5 to 7 document's style library.
  std::uint64_t bytesAfterEnd = 0;
  // The bytes of a document's last record where that record is cut short
  // and no end mark ends the text before it.
  std::optional<std::uint64_t> lastRecordBytes;
  // The header names a style library where none is: a sign of line ends
  // converted after the document was written.
  bool libraryMisses = false;
  std::uint64_t nulBytes = 0;
};

struct FileSurvey {
  FileKind kind = FileKind::Empty;
  bool uncertain = false;
  // From a 5 to 7 header: the release byte, the release it stands for
  // ("5.5", empty for a byte that names none), the printer driver.
  std::optional<std::uint8_t> releaseByte;
  std::string release;
  std::string printerName;
  std::optional<std::uint64_t> libraryAt;  // a style library found where the header says
  std::uint64_t bytes = 0;
  std::uint64_t lines = 0;
  std::uint64_t words = 0;
  std::uint64_t noteWords = 0;                    // of notes and comments, counted apart
  std::optional<std::uint64_t> pages;             // of a document or a text with form feeds
  std::array<std::uint64_t, NOTE_KINDS> notes{};  // by NoteKind
  std::array<bool, ENHANCEMENT_KINDS> enhancements{};
  std::set<std::string> dotCommands;  // ".he", "..", in order
  std::string title;                  // UTF-8
  std::optional<std::uint64_t> endMark;
  Wholeness whole;
  std::string sha256;  // of every byte, where the reader of the file takes one
};

// Reads a file fed to it in blocks, as `to-md` would read it and as the
// bytes themselves are, and tells what it is: its kind, whether it is
// whole, lines, words and pages, the print enhancements, notes and dot
// commands a WordStar document uses. Its memory stays as small whatever
// the size of the file.
class DocumentSurveyor : private DocumentEvents {
 public:
  // It reads as to-md reads: bare LFs are hard returns where the text's
  // hard returns lost their CRs.
  DocumentSurveyor() : reader_(*this, BareLineFeeds::HardWhereCrsLost) {}

  void feed(std::span<const std::uint8_t> bytes);
  FileSurvey finish();

 private:
  void characters(std::span<const std::uint8_t> codes) override;
  void enhancement(Enhancement which) override;
  void softHyphen() override { softHyphen_ = true; }
  void lineEnd(LineEnd kind) override;
  // A note's words are counted apart, and its lines are not the text's.
  void noteStart(NoteKind kind) override;
  void noteEnd() override { inNote_ = false; }
  void damagedSequence(std::uint64_t offset) override;
  void textEnd() override {}

  void decideHeader();
  void takeHeader();
  void watchLibrary(std::span<const std::uint8_t> bytes, std::uint64_t offset);
  void dotCommand();
  void textLine();
  std::uint64_t bodyLines() const;
  void judge();
  std::string titleOfText(const std::string& bytes) const;

  WordStarReader reader_;
  ByteCensus census_;
  FileSurvey survey_;
  // The first 128 bytes, until they show whether a header begins the file.
  std::vector<std::uint8_t> head_;
  bool headDecided_ = false;
  HeaderShape header_ = HeaderShape::None;
  std::uint64_t libraryPointer_ = 0;
  std::array<int, 2> libraryBytes_{-1, -1};
  // The document's lines as the reader gives them.
  bool lineStart_ = true;
  bool inWord_ = false;
  bool noteInWord_ = false;
  bool dotLine_ = false;
  std::string dotLineText_;
  bool softHyphen_ = false;
  bool inNote_ = false;
  std::string titleLine_;
  bool titleDone_ = false;
  // The page being filled, as the dot commands lay it out.
  std::uint64_t pageLength_ = 66;
  std::uint64_t topMargin_ = 3;
  std::uint64_t bottomMargin_ = 8;
  std::uint64_t spacing_ = 1;
  std::uint64_t pageUsed_ = 0;
  bool breakBefore_ = false;
  std::uint64_t pages_ = 0;
};

}  // namespace swapdoc
