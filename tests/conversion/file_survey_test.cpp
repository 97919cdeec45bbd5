// How info sorts the files of an archive: one small file per kind and per
// sign of damage, read in blocks of every size.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "conversion/survey/document_survey.h"
#include "flow/command_line/file_info.h"
#include "support/archive_files.h"

namespace swapdoc {
namespace {

using namespace std::string_literals;

FileSurvey surveyed(const std::string& bytes, std::size_t block) {
  DocumentSurveyor surveyor;
  for (std::size_t at = 0; at < bytes.size(); at += block) {
    const std::size_t count = std::min(block, bytes.size() - at);
    surveyor.feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at, count));
  }
  return surveyor.finish();
}

TEST(FileSurvey, EachKindAndEachMarkWhateverTheBlocks) {
  for (const testing::ArchiveFile& file : testing::archiveFiles()) {
    const std::string json =
        describeFile(file.name, file.name, surveyed(file.bytes, 1 << 16), true);
    for (const std::size_t block : {1, 3, 127, 128, 1 << 16}) {
      const FileSurvey survey = surveyed(file.bytes, block);
      EXPECT_EQ(describeFile(file.name, file.name, survey, false),
                file.name + ": " + file.line + "\n")
          << "block " << block;
      EXPECT_EQ(describeFile(file.name, file.name, survey, true), json)
          << file.name << ", block " << block;
    }
  }
}

// What to-dos, to-md and -r take as WordStar documents: both releases, and
// nothing else, however the bytes look once their high bits are off.
TEST(FileSurvey, OnlyWordStarDocumentsAreTakenAsSuch) {
  for (const testing::ArchiveFile& file : testing::archiveFiles()) {
    const FileKind kind = surveyed(file.bytes, 1 << 16).kind;
    const bool document =
        file.line.starts_with("WordStar 3/4") || file.line.starts_with("WordStar 5-7");
    EXPECT_EQ(isWordStarDocument(kind), document) << file.name;
  }
}

// A PC text that says "daß" now and then, or draws boxes, keeps high
// bytes that no WordStar set: it stays DOS text.
TEST(FileSurvey, PcCharactersAreNoWordEnds) {
  const std::string cases[] = {
      "Er wei\xe1 es, da\xe1 sie kommt, und mu\xe1 gehen.\r\nZweite Zeile\r\n",
      "\xc9\xcd\xcd\xcd\xcd\xbb\r\n\xba Box \xba\r\n\xc8\xcd\xcd\xcd\xcd\xbc\r\n",
      "f\x81r die Gr\x94\xe1"
      "e\r\n",
  };
  for (const std::string& text : cases) {
    const FileSurvey survey = surveyed(text, 1 << 16);
    EXPECT_EQ(survey.kind, FileKind::DosText) << text;
    EXPECT_FALSE(survey.uncertain) << text;
  }
}

// A note's words are never joined to the words around it.
TEST(FileSurvey, NotesAreCountedApart) {
  const std::string document = testing::wordStar5Document(
      "Main text" + testing::noteSequence(3, "Note text here.") + " more.\r\n");
  const FileSurvey survey = surveyed(document, 1 << 16);
  EXPECT_EQ(survey.words, 3u);
  EXPECT_EQ(survey.noteWords, 3u);
  EXPECT_EQ(survey.notes[static_cast<std::size_t>(NoteKind::Footnote)], 1u);
}

// Pages as the dot commands lay them out: 55 lines a page by default, a
// new one at .pa, .pl and the margins changing the length.
TEST(FileSurvey, PagesFollowTheDotCommands) {
  const auto lines = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "th\xe5 ca\xf4 o\xee\r\n";
    return text;
  };
  const std::pair<std::string, std::uint64_t> cases[] = {
      {lines(55), 1},
      {lines(56), 2},
      {lines(3) + ".pa\r\n" + lines(3), 2},
      {".pa\r\n" + lines(3), 1},
      {".pl 20\r\n.mt 0\r\n.mb 0\r\n" + lines(41), 3},
      {".ls 2\r\n" + lines(30), 2},
      {lines(50) + ".cp 10\r\n" + lines(2), 2},
  };
  for (const auto& [text, pages] : cases) {
    EXPECT_EQ(surveyed(text + "\x1a", 1 << 16).pages.value_or(0), pages) << text;
  }
}

TEST(FileSurvey, TheTitleIsTheFirstLineOfText) {
  const std::pair<std::string, std::string> cases[] = {
      {".he head\r\n\r\n   Annual Repor\xf4 \x8d\n1987\r\n", "Annual Report"},
      {testing::wordStar5Document("\r\nCaf\x82 \x02"
                                  "noir\x02\r\n"),
       "Caf\xc3\xa9 noir"},
      {"\r\n  R\x82sum\x82 \r\n", "R\xc3\xa9sum\xc3\xa9"},
      {"\n\xc3\xa9t\xc3\xa9\n", "\xc3\xa9t\xc3\xa9"},
      {"\r\n\r\n", ""},
  };
  for (const auto& [bytes, title] : cases) {
    EXPECT_EQ(surveyed(bytes, 1 << 16).title, title) << bytes;
  }
}

// A program or a compressed file may hold a 1Ah early: the few bytes
// before it can look like another word processor's text, but what follows
// is binary, and the whole is no document.
TEST(FileSurvey, BinaryAfterAnEarlyEndMarkIsNotText) {
  const std::string head =
      "\x7f"
      "ELF\x02\x01\x01"s +
      std::string(9, '\0') + "ab\xe1\xed\xe9\xe8 cd\xe1\xe9\xe8\xed zz\x1a";
  std::string tail;
  for (int at = 0; at < 400; ++at) tail += static_cast<char>(at % 7 == 0 ? at % 32 : 0);
  const FileSurvey survey = surveyed(head + tail, 1 << 16);
  EXPECT_EQ(survey.kind, FileKind::NotText);
  EXPECT_FALSE(isWordStarDocument(survey.kind));
}

}  // namespace
}  // namespace swapdoc
