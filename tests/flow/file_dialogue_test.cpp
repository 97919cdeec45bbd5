#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/program_harness.h"

namespace swapdoc {
namespace {

using testing::closedFile;
using testing::ProgramHarness;

using Rows = std::vector<std::string>;

// The rows from "file to convert:" on, up to "Conversion in progress..." or
// the menu coming back.
Rows dialogueRows(const ProgramHarness& h) {
  Rows rows = h.transcript("file to convert:", "Conversion in progress...");
  const auto menu = std::find(rows.begin(), rows.end(), testing::Transcript::CLEARED);
  rows.erase(menu, rows.end());
  return rows;
}

// Choice 1, the typed dialogue answers, then X at the menu.
ProgramHarness& run(ProgramHarness& h, const std::string& answers) {
  if (!h.drive.exists("IN.TXT")) h.drive.write("IN.TXT", "text\r\n\x1a");
  h.keys.type("1\n" + answers + "x\n");
  EXPECT_EQ(h.run(), 0);
  return h;
}

int beeps(const ProgramHarness& h) {
  int count = 0;
  for (const auto& tone : h.speaker.tones()) count += tone.frequency == 800 ? 1 : 0;
  return count;
}

TEST(FileDialogue, AFailedInputFileIsAskedAgainAnyNumberOfTimes) {
  ProgramHarness h;
  run(h, "NOPE\nA.B.C\nB:IN.TXT\nSCRN:\nIN.TXT\nOUT.WS\n");
  EXPECT_EQ(dialogueRows(h), (Rows{
                                 "file to convert:NOPE",
                                 " ===Filespec Error===",
                                 "file to convert:A.B.C",
                                 " ===Filespec Error===",
                                 "file to convert:B:IN.TXT",
                                 " ===Filespec Error===",
                                 "file to convert:SCRN:",
                                 " ===Filespec Error===",
                                 "file to convert:IN.TXT",
                                 "Convert to file:OUT.WS",
                                 "",
                             }));
  EXPECT_EQ(beeps(h), 5) << "four refusals and the completion";
  EXPECT_EQ(h.drive.read("OUT.WS"), closedFile("text\r\n"));
}

TEST(FileDialogue, AFailedOutputFileKeepsTheInputAndAsksForTheOutputAgain) {
  ProgramHarness h;
  h.drive.write("IN.TXT", "text\r\n\x1a");
  std::filesystem::create_hard_link(h.drive.file("IN.TXT"), h.drive.file("LINK.TXT"));
  run(h, "IN.TXT\nIN.TXT\nC:IN.TXT\nLINK.TXT\nKYBD:\nA.B.C\nOUT.WS\n");
  EXPECT_EQ(dialogueRows(h), (Rows{
                                 "file to convert:IN.TXT",
                                 "Convert to file:IN.TXT",
                                 "===Filespec Error===",
                                 "Convert to file:C:IN.TXT",
                                 "===Filespec Error===",
                                 "Convert to file:LINK.TXT",
                                 "===Filespec Error===",
                                 "Convert to file:KYBD:",
                                 "===Filespec Error===",
                                 "Convert to file:A.B.C",
                                 "===Filespec Error===",
                                 "Convert to file:OUT.WS",
                                 "",
                             }));
  EXPECT_EQ(h.drive.read("IN.TXT"), "text\r\n\x1a") << "the input is left untouched";
  EXPECT_EQ(h.drive.read("OUT.WS"), closedFile("text\r\n"));
}

// A symbolic link at the output's name is never written through, whether
// what it names exists or not: its open fails like any other name's that
// cannot be opened, and the file it names stays as it was.
TEST(FileDialogue, AnOutputNameThatIsASymbolicLinkIsRefusedAndAskedAgain) {
  ProgramHarness h;
  h.drive.write("IN.TXT", "text\r\n\x1a");
  testing::TemporaryDirectory elsewhere;
  elsewhere.write("victim", "theirs");
  std::filesystem::create_symlink(elsewhere.file("victim"), h.drive.file("OUT.TXT"));
  std::filesystem::create_symlink(elsewhere.file("none"), h.drive.file("NEW.TXT"));
  run(h, "IN.TXT\nOUT.TXT\nNEW.TXT\nOUT.WS\n");
  EXPECT_EQ(dialogueRows(h), (Rows{
                                 "file to convert:IN.TXT",
                                 "Convert to file:OUT.TXT",
                                 "===Filespec Error===",
                                 "Convert to file:NEW.TXT",
                                 "===Filespec Error===",
                                 "Convert to file:OUT.WS",
                                 "",
                             }));
  EXPECT_EQ(elsewhere.read("victim"), "theirs");
  EXPECT_FALSE(elsewhere.exists("none")) << "nothing is made where a link points";
  EXPECT_TRUE(std::filesystem::is_symlink(h.drive.file("OUT.TXT")));
  EXPECT_EQ(h.drive.read("OUT.WS"), closedFile("text\r\n"));
}

TEST(FileDialogue, AWriteProtectedDisk) {
  ProgramHarness h;
  h.faults.failCreate(errors::DISK_WRITE_PROTECT);
  h.drive.write("IN.TXT", "text\r\n\x1a");
  h.keys.type("1\nIN.TXT\nOUT.WS\n\n\nx\n");
  EXPECT_EQ(h.run(), 0);
  EXPECT_EQ(dialogueRows(h), (Rows{
                                 "file to convert:IN.TXT",
                                 "Convert to file:OUT.WS",
                                 "===Filespec Error===",
                                 "Convert to file:",
                                 "file to convert:",
                             }));
}

// An empty answer to the output question goes back to the input question
// with the input file closed, so the next name opens at once.
TEST(FileDialogue, AnEmptyOutputAnswerStartsTheDialogueAfresh) {
  ProgramHarness h;
  run(h, "IN.TXT\n\nIN.TXT\nOUT.WS\n");
  EXPECT_EQ(dialogueRows(h), (Rows{
                                 "file to convert:IN.TXT",
                                 "Convert to file:",
                                 "file to convert:IN.TXT",
                                 "Convert to file:OUT.WS",
                                 "",
                             }));
  EXPECT_EQ(beeps(h), 1) << "no refusal, only the completion";
}

TEST(FileDialogue, EmptyAnswersToBothQuestionsLeaveNothingOpen) {
  ProgramHarness h;
  h.drive.write("IN.TXT", "text\r\n\x1a");
  h.keys.type("1\nIN.TXT\n\n\n1\nIN.TXT\nOUT.WS\nx\n");
  EXPECT_EQ(h.run(), 0);
  const std::vector<std::string>& rows = h.fullTranscript().rows();
  EXPECT_EQ(std::count(rows.begin(), rows.end(), " ===Filespec Error==="), 0)
      << "the second dialogue opens the input at once";
  EXPECT_EQ(h.drive.read("OUT.WS"), closedFile("text\r\n"));
  EXPECT_EQ(beeps(h), 1);
}

TEST(PatternStep, ListsTheMatchingFilesAndAsksAgain) {
  ProgramHarness h;
  for (const char* name : {"IN.TXT", "B.WS", "a.ws", "NOTE", "LONGNAME.DOC", "not typeable.text"}) {
    h.drive.write(name, "x\x1a");
  }
  std::filesystem::create_directory(h.drive.file("DIR.WS"));
  run(h, "?\n?*.ws\n?a*.*\n?a*\n?????.*\nIN.TXT\n?\n?*.XYZ\n\n");
  EXPECT_EQ(dialogueRows(h), (Rows{
                                 "file to convert:?",
                                 "B.WS         IN.TXT       LONGNAME.DOC NOTE         a.ws",
                                 "file to convert:?*.ws",
                                 "B.WS         a.ws",
                                 "file to convert:?a*.*",
                                 "a.ws",
                                 "file to convert:?a*",
                                 "===Files(s) Not Found===",
                                 "file to convert:?????.*",
                                 "B.WS         IN.TXT       NOTE         a.ws",
                                 "file to convert:IN.TXT",
                                 "Convert to file:?",
                                 "B.WS         IN.TXT       LONGNAME.DOC NOTE         a.ws",
                                 "Convert to file:?*.XYZ",
                                 "===Files(s) Not Found===",
                                 "file to convert:",
                             }));
}

TEST(PatternStep, SeveralToARowWithinTheScreen) {
  ProgramHarness h(40);
  for (const char* name : {"A1", "A2", "A3", "A4", "A5"}) h.drive.write(name, "x");
  run(h, "?A*\n\n");
  EXPECT_EQ(dialogueRows(h), (Rows{
                                 "file to convert:?A*",
                                 "A1           A2           A3",
                                 "A4           A5",
                                 "file to convert:",
                             }));
}

TEST(PatternStep, NothingToListIsTheNotFoundMessage) {
  ProgramHarness h;
  run(h, "?*.XYZ\n?B:*.*\n?A.B.C\n?KYBD:\n\n");
  EXPECT_EQ(dialogueRows(h), (Rows{
                                 "file to convert:?*.XYZ",
                                 "===Files(s) Not Found===",
                                 "file to convert:?B:*.*",
                                 "===Files(s) Not Found===",
                                 "file to convert:?A.B.C",
                                 "===Files(s) Not Found===",
                                 "file to convert:?KYBD:",
                                 "===Files(s) Not Found===",
                                 "file to convert:",
                             }));
  EXPECT_EQ(beeps(h), 4);
}

}  // namespace
}  // namespace swapdoc
