/*
 * Runs the whole program on the harness's drive, keys and screen, takes choice 1 from the menu and
 * checks the written file byte for byte, along with the screen and the error reports. What follows
 * a line decides how it ends: soft before more text of the paragraph, hard before an empty or
 * indented line or the end of the text. Injected write faults show which program line reports an
 * error and what is left on the drive.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/menu_rows.h"
#include "support/program_harness.h"

namespace swapdoc {
namespace {

using testing::closedFile;
using testing::ProgramHarness;

// A carriage return with its high bit set, 13 + 128 = 141; the line feed stays as it is.
const std::string SOFT = "\x8d\n";
const std::string HARD = "\r\n";

// In the table, marks is one less than the number of hard ends, as the one that closes the text
// adds none: "two empty lines" has three hard ends and two marks.
struct Conversion {
  const char* name;
  std::string input;
  std::string output;  // before the end mark and filler
  int marks;
};

// Choice 1 from the menu on IN.TXT into OUT.WS, then X; the run ends with
// `status`, 1 when it ends with a report.
void convert(ProgramHarness& h, const std::string& input, int status = 0) {
  h.drive.write("IN.TXT", input);
  h.keys.type("1\nIN.TXT\nOUT.WS\nx\n");
  EXPECT_EQ(h.run(), status);
}

TEST(DosToWordStar, LinesEndSoftInsideAParagraphAndHardAtItsEnd) {
  const std::string y255(255, 'y');
  // A line holds at most 255 bytes, so 300 are split into 255 and 45, with a soft end between
  // them. At exactly 255 the line is full before its CR LF, which then counts as an empty line:
  // the full line ends hard before it, and the empty one ends hard at the end of the text.
  const Conversion cases[] = {
      {"an empty file", "", "", 0},
      {"a file that begins with the end mark",
       "\x1a"
       "abc\r\n",
       "", 0},
      {"one line and the end mark", "abc\r\n\x1a", "abc" + HARD, 0},
      {"the zeros after a short last record make an empty line", "abc\r\n", "abc" + HARD + HARD, 1},
      {"two lines", "one\r\ntwo\r\n\x1a", "one" + SOFT + "two" + HARD, 0},
      {"an empty line between paragraphs", "a\r\n\r\nb\r\n\x1a", "a" + HARD + SOFT + "b" + HARD, 1},
      {"two empty lines", "a\r\n\r\n\r\nb\r\n\x1a", "a" + HARD + HARD + SOFT + "b" + HARD, 2},
      {"an empty first line", "\r\nx\r\n\x1a", SOFT + "x" + HARD, 0},
      {"an indented first line", "  x\r\ny\r\n\x1a", "  x" + SOFT + "y" + HARD, 0},
      {"an indented second line", "a\r\n  b\r\n\x1a", "a" + HARD + "  b" + HARD, 1},
      {"one space is no indent", "a\r\n \r\nb\r\n\x1a", "a" + SOFT + " " + SOFT + "b" + HARD, 0},
      {"a TAB indents", "a\r\n\tb\r\n\x1a", "a" + HARD + "\tb" + HARD, 1},
      {"the last line without CR LF", "a\r\nb\x1a", "a" + SOFT + "b" + HARD, 0},
      {"a line of 300 bytes", std::string(300, 'y') + "\r\n\x1a",
       y255 + SOFT + std::string(45, 'y') + HARD, 0},
      {"a line of exactly 255 bytes", y255 + "\r\n\x1a", y255 + HARD + HARD, 1},
      {"LF line ends pass unchanged", "a\nb\n\x1a", "a\nb\n" + HARD, 0},
      {"after LFs a line keeps the next byte, a CR too", "ab\n\n\rcd\r\n\x1a", "ab\n\n\rcd" + HARD,
       0},
      {"bytes 128 to 255, TABs and spaces pass", "\x82\xe9 \t x\r\n\x1a", "\x82\xe9 \t x" + HARD,
       0},
      {"the end mark ends the text",
       "a\r\n\x1a"
       "b\r\n",
       "a" + HARD, 0},
      {"a whole record padded with end marks", "a\r\n" + std::string(125, '\x1a'), "a" + HARD, 0},
  };
  for (const Conversion& c : cases) {
    // A new harness for each case keeps files, keys and progress marks from carrying over.
    ProgramHarness h;
    convert(h, c.input);
    EXPECT_EQ(h.drive.read("OUT.WS"), closedFile(c.output)) << c.name;
    EXPECT_EQ(h.progressMarks(), c.marks) << c.name;
    EXPECT_EQ(h.drive.read("IN.TXT"), c.input) << c.name;
  }
}

TEST(DosToWordStar, FromTheMenuToDoneAndTheMenuBelow) {
  ProgramHarness h;
  // The two empty lines make the ends after a and b hard, which gives the two marks expected in
  // the progress row.
  convert(h, "a\r\n\r\nb\r\n\r\nc\r\n\x1a");
  const int help = h.rowOf("          === DOS to WORDSTAR SWAPDOC ===");
  ASSERT_EQ(help, 1) << "the screen was cleared for the help";
  EXPECT_EQ(h.rows(2, 8), (std::vector<std::string>{
                              "",
                              "This routine will convert a standard DOS file into the format",
                              "  required by WordStar for paragraph reforming by converting'",
                              "  'hard' carriage returns (ASCII 13) into 'soft' CRs (ASCII 141).",
                              "If the file contains blank lines between paragraphs or indented",
                              "  paragraphs, hard returns will preserved at each paragraph end.",
                              "",
                          }));
  const std::vector<std::string> conversion = {
      "file to convert:IN.TXT",
      "Convert to file:OUT.WS",
      "",
      "Conversion in progress...\x14\x14",
      "Done!",
  };
  // Thirteen rows: five of the conversion, seven of the menu with its answer, and an empty one.
  EXPECT_EQ(h.rows(9, 21),
            testing::joined(conversion, testing::joined(testing::menuRows("x"), {""})));
  ASSERT_GE(h.speaker.tones().size(), 1u) << "the completion beeps";
  EXPECT_EQ(h.speaker.tones().back().frequency, 800);
}

TEST(DosToWordStar, ALastMarkThatFillsTheRowLeavesAnEmptyRowBeforeDone) {
  ProgramHarness h(40);
  std::string input;
  // "Conversion in progress..." is 25 characters: 15 marks fill the row.
  for (int i = 0; i < 15; ++i) input += "p\r\n\r\n";
  convert(h, input + "\x1a");
  const int done = h.rowOf("Done!");
  // Rows count from 1, so reading two rows above needs "Done!" in row 3 or below.
  ASSERT_GT(done, 2);
  EXPECT_EQ(h.row(done - 2), "Conversion in progress..." + std::string(15, '\x14'));
  EXPECT_EQ(h.row(done - 1), "");
}

TEST(DosToWordStar, AnEmptyFirstAnswerGoesBackToACleanMenu) {
  ProgramHarness h;
  h.keys.type("1\n\nx\n");
  EXPECT_EQ(h.run(), 0);
  // The title in row 1 shows that the screen was cleared and the menu not just printed below the
  // old one.
  EXPECT_EQ(h.row(1), "          ==== SWAPDOC ====");
  EXPECT_EQ(h.row(7), "         Select:x");
}

TEST(DosToWordStar, ErrorsWhileConvertingAreReportedWithTheirLines) {
  {
    ProgramHarness h;
    h.keys.type("1\nKYBD:\nOUT.WS\n");
    EXPECT_EQ(h.run(), 1);
    EXPECT_NE(h.rowOf("Illegal function call in line 1055"), 0);
    // The output was already open when reading failed, so it exists with an end mark and filler
    // but no text.
    EXPECT_EQ(h.drive.read("OUT.WS"), closedFile("")) << "the run's end closed the output";
  }
  {
    ProgramHarness h;
    std::string input;
    // Ten lines of 62 bytes make 620, enough for four full records of 128. Writes count from 0, so
    // failing write 2 leaves two records, 256 bytes.
    for (int i = 0; i < 10; ++i) input += std::string(60, 'l') + "\r\n";
    h.faults.failWriteAt(2, errors::DISK_FULL);
    convert(h, input + "\x1a", 1);
    EXPECT_NE(h.rowOf("Disk full in line 1085"), 0);
    EXPECT_EQ(h.drive.read("OUT.WS").size(), 256u) << "the whole records before, no end mark";
  }
  {
    ProgramHarness h;
    h.faults.failWriteAt(0, errors::DISK_FULL);
    // Seven bytes do not fill a record, so nothing is written during the conversion and write 0
    // comes only at completion, hence the other line number.
    convert(h, "short\r\n\x1a", 1);
    EXPECT_NE(h.rowOf("Disk full in line 8045"), 0) << "the last record is written at completion";
  }
}

TEST(DosToWordStar, TheOutputWritesToTheScreenDevice) {
  ProgramHarness h;
  h.drive.write("IN.TXT", "one\r\ntwo\r\n\x1a");
  h.keys.type("1\nIN.TXT\nSCRN:\nx\n");
  EXPECT_EQ(h.run(), 0);
  // The text rule puts the short first line behind the progress text.
  const int progress = h.rowOf("Conversion in progress...one\x8d");
  ASSERT_GT(progress, 0);
  // On the screen, byte 141 of the soft end stays in the row as a character, and the next line
  // still starts a new row.
  EXPECT_EQ(h.row(progress + 1), "two");
}

}  // namespace
}  // namespace swapdoc
