/*
 * Drives the menu and its questions in a terminal pane and checks both the rows on the screen and
 * the files left behind. Each test prepares its directory, starts the program through the fixture,
 * and replies with `answer`, which types only once the question stands alone on a row. The program
 * runs on its own beside the test, so the screen is compared after a wait for some text or row.
 * Rows and columns given to or returned by the helpers count from 1, while the row lists inside
 * the wait conditions are indexed from 0.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "e2e_support.h"
#include "support/menu_rows.h"

namespace swapdoc::testing {
namespace {

using Dialogue = TerminalRun;

std::vector<std::string> rowsFrom(TmuxPane& pane, int first, int count) {
  std::vector<std::string> rows = pane.screen();
  // Pads a short screen with empty rows so that the range below stays within the vector. For first
  // 9 and count 12 it takes indexes 8 to 19, which are rows 9 to 20.
  rows.resize(std::max<std::size_t>(rows.size(), static_cast<std::size_t>(first + count)));
  return {rows.begin() + first - 1, rows.begin() + first - 1 + count};
}

TEST_F(Dialogue, AWholeConversionFromTheMenuToDone) {
  drive.write("LETTER.TXT",
              "Dear reader,\r\nthis is one paragraph\r\nin two lines.\r\n\r\n  Yours\r\n\x1a");
  TmuxPane& pane = start();
  answer(pane, "         Select:", "1");
  answer(pane, "file to convert:", "LETTER.TXT");
  answer(pane, "Convert to file:", "LETTER.WS");
  ASSERT_TRUE(pane.waitForText("Done!")) << pane.dump();
  // "Done!" appears before the menu is drawn again, so wait for its last row too: index 19 is row
  // 20.
  ASSERT_TRUE(pane.waitFor([](const std::vector<std::string>& rows) {
    return rows.size() > 19 && rows[19] == "         Select:";
  })) << pane.dump();
  const std::vector<std::string> conversion = {
      "file to convert:LETTER.TXT",
      "Convert to file:LETTER.WS",
      "",
      "Conversion in progress...\u00b6\u00b6",
      "Done!",
  };
  EXPECT_EQ(rowsFrom(pane, 9, 12), joined(conversion, menuRows())) << pane.dump();
  // The prompt fills 16 columns, nine spaces and `Select:`, so the cursor waits in column 17.
  EXPECT_EQ(pane.cursor(), std::make_pair(20, 17));
  const std::string written = drive.read("LETTER.WS");
  // Lines inside the paragraph end in a soft return, \x8d, and its last line keeps the hard one.
  // What follows the end mark is left out of the comparison.
  EXPECT_EQ(written.substr(0, written.find('\x1a')),
            "Dear reader,\x8d\nthis is one paragraph\x8d\nin two lines.\r\n\r\n  Yours\r\n");
}

TEST_F(Dialogue, RefusedNamesAreAnsweredAndAskedAgain) {
  drive.write("IN.TXT", "x\r\n\x1a");
  // A second name for the same file: comparing names alone would not reveal that the output is the
  // input.
  std::filesystem::create_hard_link(drive.file("IN.TXT"), drive.file("SAME.TXT"));
  TmuxPane& pane = start();
  answer(pane, "         Select:", "1");
  answer(pane, "file to convert:", "MISSING.TXT");
  ASSERT_TRUE(pane.waitForText(" ===Filespec Error===")) << pane.dump();
  answer(pane, "file to convert:", "A.B.C");
  answer(pane, "file to convert:", "IN.TXT");
  answer(pane, "Convert to file:", "SAME.TXT");
  ASSERT_TRUE(pane.waitForText("===Filespec Error===")) << pane.dump();
  // An empty answer steps back: from the output name to the input name, and from there to the
  // menu.
  answer(pane, "Convert to file:", "");
  answer(pane, "file to convert:", "");
  ASSERT_TRUE(pane.waitFor([](const std::vector<std::string>& rows) {
    return rows.size() > 6 && rows[0] == "          ==== SWAPDOC ====" &&
           rows[6] == "         Select:";
  })) << pane.dump();
  EXPECT_EQ(drive.read("IN.TXT"), "x\r\n\x1a");
}

TEST_F(Dialogue, TheRowsARefusedInputLeaves) {
  TmuxPane& pane = start();
  answer(pane, "         Select:", "1");
  answer(pane, "file to convert:", "MISSING.TXT");
  ASSERT_TRUE(pane.waitFor([](const std::vector<std::string>& rows) {
    return rows.size() > 11 && rows[10] == "file to convert:";
  })) << pane.dump();
  EXPECT_EQ(rowsFrom(pane, 9, 3), (std::vector<std::string>{
                                      "file to convert:MISSING.TXT",
                                      " ===Filespec Error===",
                                      "file to convert:",
                                  }));
}

// A directory the user may read but not write. Run as root, the program is
// started as nobody so that the permissions hold.
TEST_F(Dialogue, AWriteProtectedDirectory) {
  const auto directory = drive.path() / "RO";
  std::filesystem::create_directory(directory);
  std::ofstream(directory / "IN.TXT") << "x\r\n";
  namespace fs = std::filesystem;
  // Others need the execute permission here to reach RO when the program runs as nobody. The input
  // file is written first, since RO loses its write permission next.
  fs::permissions(drive.path(),
                  fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(directory, fs::perms::owner_read | fs::perms::owner_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
  std::string command = "cd RO && $SWAPDOC";
  // Opening a file for writing succeeds here only if the permissions do not bind this user, as
  // with root. The probe is then removed again.
  if (std::ofstream(directory / "probe")) {
    fs::remove(directory / "probe");
    ASSERT_TRUE(installed("setpriv"))
        << "run as root, this test needs setpriv: install the package util-linux";
    command = "cd RO && setpriv --reuid=65534 --regid=65534 --clear-groups $SWAPDOC";
  }
  TmuxPane& pane = start(80, 25, command);
  answer(pane, "         Select:", "1");
  answer(pane, "file to convert:", "IN.TXT");
  answer(pane, "Convert to file:", "OUT.WS");
  ASSERT_TRUE(pane.waitForText("===Filespec Error===")) << pane.dump();
  // The cursor's row holds the bare question, so the name is being asked for again.
  EXPECT_EQ(pane.row(pane.cursor().first), "Convert to file:");
  EXPECT_FALSE(fs::exists(directory / "OUT.WS"));
}

TEST_F(Dialogue, AQuestionMarkListsTheFiles) {
  for (const char* name : {"ONE.TXT", "TWO.TXT", "THREE.WS"}) drive.write(name, "x");
  TmuxPane& pane = start();
  answer(pane, "         Select:", "1");
  answer(pane, "file to convert:", "?*.TXT");
  ASSERT_TRUE(pane.waitForText("ONE.TXT      TWO.TXT")) << pane.dump();
  answer(pane, "file to convert:", "?*.DOC");
  ASSERT_TRUE(pane.waitForText("===Files(s) Not Found===")) << pane.dump();
  EXPECT_EQ(rowsFrom(pane, 9, 6), (std::vector<std::string>{
                                      "file to convert:?*.TXT",
                                      "ONE.TXT      TWO.TXT",
                                      "file to convert:?*.DOC",
                                      "===Files(s) Not Found===",
                                      "file to convert:",
                                      "",
                                  }));
}

}  // namespace
}  // namespace swapdoc::testing
