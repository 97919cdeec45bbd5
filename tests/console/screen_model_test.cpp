#include "services/console/screen_model.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace swapdoc {
namespace {

void put(ScreenModel& screen, const std::string& text) {
  for (const char c : text) screen.putGlyph(static_cast<std::uint8_t>(c));
}

// The text rows as a plain list that scrolls by moving every row, against
// which the screen's ring is held after any number of scrolls: what each row
// shows, where the cursor stands, that row 25 stays blank, and that a row's
// version moves with its content.
TEST(ScreenModel, TheRingOfTextRowsShowsWhatScrollingWouldAfterAnyNumberOfScrolls) {
  for (const int lines : {1, 23, 24, 25, 47, 48, 49, 71, 72, 73, 240, 1001}) {
    ScreenModel screen(40);
    std::deque<std::string> rows(ScreenModel::TEXT_ROWS);
    int row = 1;
    std::vector<std::uint64_t> versions;
    for (int line = 0; line < lines; ++line) {
      const std::string text = "line " + std::to_string(line);
      put(screen, text);
      rows[static_cast<std::size_t>(row - 1)] = text;
      if (row == ScreenModel::TEXT_ROWS) {
        for (int at = 1; at <= ScreenModel::TEXT_ROWS; ++at)
          versions.push_back(screen.rowVersion(at));
        rows.pop_front();
        rows.emplace_back();
      } else {
        ++row;
      }
      screen.rowEnd();
      if (!versions.empty()) {
        for (int at = 1; at < ScreenModel::TEXT_ROWS; ++at) {
          EXPECT_EQ(screen.rowVersion(at), versions[static_cast<std::size_t>(at)])
              << "row " << at << " after line " << line;
        }
        EXPECT_NE(screen.rowVersion(ScreenModel::TEXT_ROWS), versions.back());
        versions.clear();
      }
    }
    for (int at = 1; at <= ScreenModel::TEXT_ROWS; ++at) {
      EXPECT_EQ(screen.rowCodes(at), rows[static_cast<std::size_t>(at - 1)])
          << "row " << at << " after " << lines << " lines";
    }
    EXPECT_TRUE(screen.rowBlank(ScreenModel::ROW_COUNT));
    EXPECT_EQ(screen.cursorRow(), row) << lines;
    EXPECT_EQ(screen.scrollCount(), static_cast<std::uint64_t>(std::max(0, lines - 23))) << lines;
    // A run of glyphs across the last column of row 24 wraps and scrolls
    // once more, as glyphs one by one do.
    screen.placeCursor(ScreenModel::TEXT_ROWS, 35);
    screen.putGlyphs('w', 10);
    for (int at = 1; at < ScreenModel::TEXT_ROWS - 1; ++at) {
      EXPECT_EQ(screen.rowCodes(at), rows[static_cast<std::size_t>(at)]) << at << ", " << lines;
    }
    EXPECT_EQ(screen.rowCodes(ScreenModel::TEXT_ROWS - 1), std::string(34, ' ') + "wwwwww");
    EXPECT_EQ(screen.rowCodes(ScreenModel::TEXT_ROWS), "wwww") << lines;
    screen.setCell(1, 1, 'A');
    EXPECT_EQ(screen.rowCodes(1).substr(0, 1), "A") << lines;
  }
}

}  // namespace
}  // namespace swapdoc
