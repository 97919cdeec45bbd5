#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <string>

#include "conversion/document/document_events.h"
#include "conversion/document/wordstar_reader.h"

namespace swapdoc {

// What a file is, for sorting an archive.
enum class FileKind : std::uint8_t { Empty, WordStar4, WordStar5, DosText, LinuxText, NotText };
std::string_view fileKindName(FileKind kind);

struct FileSurvey {
  FileKind kind = FileKind::Empty;
  std::string printerName;  // of a WordStar 5 to 7 document
  std::uint64_t bytes = 0;
  std::uint64_t lines = 0;
  std::uint64_t words = 0;
  std::array<bool, ENHANCEMENT_KINDS> enhancements{};
  std::set<std::string> dotCommands;  // ".he", "..", in order
  std::uint64_t damagedSequences = 0;
};

// Reads a file fed to it in blocks, as `to-md` would read it and as the
// bytes themselves are, and tells what it is: its kind, lines and words,
// the print enhancements and dot commands a WordStar document uses. Its
// memory stays as small whatever the size of the file.
class DocumentSurveyor : private DocumentEvents {
 public:
  DocumentSurveyor() : reader_(*this) {}

  void feed(std::span<const std::uint8_t> bytes);
  FileSurvey finish();

 private:
  void characters(std::span<const std::uint8_t> codes) override;
  void enhancement(Enhancement which) override;
  void softHyphen() override { softHyphen_ = true; }
  void lineEnd(LineEnd kind) override;
  // A note's words are the document's; its lines are not its lines.
  void noteStart(NoteKind) override { inNote_ = true; }
  void noteEnd() override { inNote_ = false; }
  void damagedSequence(std::uint64_t) override { ++survey_.damagedSequences; }
  void textEnd() override {}

  void countByte(std::uint8_t byte);
  FileKind kindOfBytes() const;

  WordStarReader reader_;
  FileSurvey survey_;
  // The document's lines as the reader gives them.
  bool lineStart_ = true;
  bool inWord_ = false;
  bool dotLine_ = false;
  std::string dotName_;
  std::uint64_t documentLines_ = 0;
  std::uint64_t documentWords_ = 0;
  bool softHyphen_ = false;
  bool inNote_ = false;
  // The bytes themselves, up to the first end mark.
  bool byteInWord_ = false;
  std::uint64_t textLines_ = 0;
  std::uint64_t textWords_ = 0;
  bool textLineOpen_ = false;
  std::uint64_t crLineFeeds_ = 0;
  std::uint64_t lineFeeds_ = 0;
  std::uint64_t softReturns_ = 0;
  std::uint64_t printCodes_ = 0;
  std::uint64_t textBytes_ = 0;
  std::uint64_t nulBytes_ = 0;
  std::uint64_t oddControls_ = 0;
  bool sawEndMark_ = false;
  bool highLetterBefore_ = false;
  std::uint64_t highBytes_ = 0;
  std::uint64_t highWordEnds_ = 0;
  std::uint64_t badUtf8_ = 0;
  std::uint8_t previous_ = 0;
  int utf8Pending_ = 0;
};

}  // namespace swapdoc
