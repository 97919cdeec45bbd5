#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/console/break_stop.h"
#include "services/errors/run_error.h"
#include "support/console_harness.h"

namespace swapdoc {
namespace {

using testing::ConsoleHarness;

struct CharacterCase {
  const char* name;
  int startColumn;
  std::string bytes;
  std::string row1;
  std::string row2;
  std::pair<int, int> cursor;
};

TEST(CharacterRule, EachByteAsTheTableSays) {
  const CharacterCase cases[] = {
      {"glyph and advance", 1, "ab", "ab", "", {1, 3}},
      {"CR is a row end", 1, "a\rb", "a", "b", {2, 2}},
      {"LF is a row end too", 3, "\nb", "", "b", {2, 2}},
      {"TAB to column 9", 1, "a\tb", "a       b", "", {1, 10}},
      {"TAB in column 9 gives eight spaces", 9, "\tb", "                b", "", {1, 18}},
      {"bell writes nothing", 1, "a\ab", "ab", "", {1, 3}},
      {"28 moves right",
       1,
       "a\x1c"
       "b",
       "a b",
       "",
       {1, 4}},
      {"29 moves left",
       1,
       "ab\x1d"
       "c",
       "ac",
       "",
       {1, 3}},
      {"29 in column 1 goes to the row above",
       1,
       "a\r\x1d"
       "z",
       "a" + std::string(78, ' ') + "z",
       "",
       {2, 1}},
      {"progress mark is a glyph", 1, "\x14\x14", "\x14\x14", "", {1, 3}},
      {"zero and 255 are glyphs",
       1,
       std::string("\0\xff", 2),
       std::string("\0\xff", 2),
       "",
       {1, 3}},
  };
  for (const CharacterCase& c : cases) {
    ConsoleHarness h;
    h.screen.placeCursor(1, c.startColumn);
    h.console.writeCharacters(c.bytes);
    EXPECT_EQ(h.row(1), c.row1) << c.name;
    EXPECT_EQ(h.row(2), c.row2) << c.name;
    EXPECT_EQ(h.cursor(), c.cursor) << c.name;
  }
}

TEST(CharacterRule, TwentyNineAtTheTopLeftStays) {
  ConsoleHarness h;
  h.console.writeCharacter(29);
  EXPECT_EQ(h.cursor(), std::make_pair(1, 1));
}

TEST(CharacterRule, FormFeedClearsAndBellBeeps) {
  ConsoleHarness h;
  h.console.printText("text");
  h.console.writeCharacter(12);
  EXPECT_EQ(h.row(1), "");
  EXPECT_EQ(h.cursor(), std::make_pair(1, 1));
  h.console.writeCharacter(7);
  ASSERT_EQ(h.speaker.tones().size(), 1u);
  EXPECT_EQ(h.speaker.tones()[0].frequency, 800);
}

TEST(TextRule, ATextThatDoesNotFitStartsOnTheNextRow) {
  ConsoleHarness h(40);
  h.console.printText("Conversion in progress...");  // 25 characters
  h.console.printText(std::string(16, 'x'));         // 16 > 15 left
  EXPECT_EQ(h.row(1), "Conversion in progress...");
  EXPECT_EQ(h.row(2), std::string(16, 'x'));
  h.console.printText(std::string(24, 'y'));  // exactly what is left
  EXPECT_EQ(h.row(2), std::string(16, 'x') + std::string(24, 'y'));
  EXPECT_EQ(h.cursor(), std::make_pair(3, 1));
}

TEST(TextRule, ALongTextInColumnOneRunsOverTheEdge) {
  ConsoleHarness h(40);
  const std::string help = "  'hard' carriage returns (ASCII 13) into 'soft' CRs (ASCII 141).";
  h.console.printLine(help);
  EXPECT_EQ(h.row(1), help.substr(0, 40));
  EXPECT_EQ(h.row(2), help.substr(40));
  EXPECT_EQ(h.cursor(), std::make_pair(3, 1));
}

TEST(TextRule, A37CharacterLineStaysOnOneRowAtBothWidths) {
  for (const int width : {80, 40}) {
    ConsoleHarness h(width);
    h.console.printLine("          ==== SWAPDOC ====          ");
    EXPECT_EQ(h.row(1), "          ==== SWAPDOC ====");
    EXPECT_EQ(h.cursor(), std::make_pair(2, 1));
  }
}

TEST(TextRule, PrintLineOfTheEmptyTextOnlyEndsTheRow) {
  ConsoleHarness h;
  h.console.printText("abc");
  h.console.printLine("");
  EXPECT_EQ(h.cursor(), std::make_pair(2, 1));
  h.console.printLine("");
  EXPECT_EQ(h.cursor(), std::make_pair(3, 1));
}

TEST(ProgressMarks, FillTheRowAndGoOnAtTheNextOne) {
  for (const int width : {80, 40}) {
    ConsoleHarness h(width);
    for (int i = 0; i < width; ++i) h.console.printText("\x14");
    EXPECT_EQ(h.row(1), std::string(static_cast<std::size_t>(width), '\x14'));
    EXPECT_EQ(h.cursor(), std::make_pair(2, 1)) << "after exactly a row of marks";
    h.console.printText("\x14");
    EXPECT_EQ(h.row(2), "\x14");
  }
}

TEST(Scrolling, ARowEndOnRow24ScrollsAndRow25StaysBlank) {
  ConsoleHarness h;
  for (int i = 1; i <= 30; ++i) h.console.printLine("line " + std::to_string(i));
  EXPECT_EQ(h.row(1), "line 8");
  EXPECT_EQ(h.row(23), "line 30");
  EXPECT_EQ(h.row(24), "") << "the row the cursor stands on is fresh";
  EXPECT_EQ(h.row(25), "");
  EXPECT_EQ(h.cursor(), std::make_pair(24, 1));
  EXPECT_EQ(h.screen.scrollCount(), 7u);
}

TEST(Scrolling, MarksRunningOffRow24ScrollToo) {
  ConsoleHarness h(40);
  h.screen.placeCursor(24, 1);
  for (int i = 0; i < 41; ++i) h.console.printText("\x14");
  EXPECT_EQ(h.row(23), std::string(40, '\x14'));
  EXPECT_EQ(h.row(24), "\x14");
  EXPECT_EQ(h.row(25), "");
}

TEST(MoveToColumn, WithinTheRowOrError5) {
  ConsoleHarness h;
  h.console.printText("abc");
  h.console.moveToColumn(10);
  EXPECT_EQ(h.cursor(), std::make_pair(1, 10));
  h.console.moveToColumn(80);
  for (const int column : {0, 81, -1}) {
    try {
      h.console.moveToColumn(column);
      ADD_FAILURE() << column;
    } catch (const RunError& error) {
      EXPECT_EQ(error.number(), errors::ILLEGAL_FUNCTION_CALL);
    }
  }
  ConsoleHarness narrow(40);
  EXPECT_THROW(narrow.console.moveToColumn(41), RunError);
}

TEST(ClearScreen, BlanksEveryRowAndHomesTheCursor) {
  ConsoleHarness h;
  h.console.printLine("a");
  h.console.printText("b");
  h.console.clearScreen();
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(h.row(r), "");
  EXPECT_EQ(h.cursor(), std::make_pair(1, 1));
}

// Every row a print leaves, and the screen as it stands after.
struct RowsLeft : ScreenObserver {
  std::vector<std::string> rows;
  void rowLeft(const ScreenModel& screen, int row) override {
    rows.push_back(screen.rowCodes(row));
  }
  void aboutToClear(const ScreenModel&) override { rows.emplace_back("<clear>"); }
};

std::vector<std::string> printedMarks(bool atOnce, std::string_view mark, int column,
                                      std::size_t count) {
  ConsoleHarness h;
  RowsLeft left;
  h.screen.setObserver(&left);
  for (int row = 1; row < 24; ++row) h.console.printLine("row " + std::to_string(row));
  h.console.moveToColumn(column);
  if (atOnce) {
    h.console.printRepeated(mark, count);
  } else {
    for (std::size_t i = 0; i < count; ++i) h.console.printText(mark);
  }
  for (int row = 1; row <= ScreenModel::ROW_COUNT; ++row) left.rows.push_back(h.row(row));
  left.rows.push_back(std::to_string(h.cursor().first) + "," + std::to_string(h.cursor().second));
  return left.rows;
}

// Marks printed at once leave every row and the screen as printing them
// one by one does, wherever the cursor stood and however many scroll away;
// a text that is no single glyph is printed one by one.
TEST(PrintRule, MarksAtOnceAsOneByOne) {
  for (const std::string_view mark : {"\x14", "*", "ab", "\t", "\r"}) {
    for (const int column : {1, 2, 79, 80}) {
      for (const std::size_t count : {0u, 1u, 79u, 80u, 81u, 160u, 2001u, 4000u}) {
        EXPECT_EQ(printedMarks(true, mark, column, count), printedMarks(false, mark, column, count))
            << mark << " from column " << column << ", " << count << " times";
      }
    }
  }
}

}  // namespace
}  // namespace swapdoc
