#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "services/text/byte_values.h"

namespace swapdoc {

class ScreenModel;

// Told of the moments at which a row is finished with, for displays that
// write rows out one by one instead of painting a grid.
class ScreenObserver {
 public:
  virtual ~ScreenObserver() = default;
  virtual void rowLeft(const ScreenModel& screen, int row) = 0;
  virtual void aboutToClear(const ScreenModel& screen) = 0;
};

// The PC text screen as data: 25 rows of `width` cells, rows and columns
// counted from 1. Rows 1 to 24 take text and scroll; row 25 stays blank.
// Everything a user sees is decided here; displays only copy it.
class ScreenModel {
 public:
  static constexpr int ROW_COUNT = 25;
  static constexpr int TEXT_ROWS = 24;
  static constexpr std::uint8_t ATTRIBUTE = 7;  // light grey on black

  struct Cell {
    std::uint8_t code = BLANK;
    std::uint8_t attribute = ATTRIBUTE;
    friend bool operator==(const Cell&, const Cell&) = default;
  };
  enum class CursorShape { Underline, Block };

  explicit ScreenModel(int width);

  int width() const { return width_; }
  const Cell& cell(int row, int column) const { return cells_[index(row, column)]; }
  // A row's cells, from column 1 on.
  std::span<const Cell> rowCells(int row) const {
    return std::span(cells_).subspan(index(row, 1), static_cast<std::size_t>(width_));
  }
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  bool cursorVisible() const { return cursorVisible_; }
  CursorShape cursorShape() const { return cursorShape_; }

  // How often rows 1 to 24 have scrolled since the start, and a number that
  // changes whenever a row's content changes (it moves with the row when the
  // rows scroll), so that a painter can tell what it need not paint again.
  std::uint64_t scrollCount() const { return scrollCount_; }
  std::uint64_t rowVersion(int row) const { return versions_[stored(row)]; }

  // The codes of a row, trailing blanks removed.
  std::string rowCodes(int row) const;
  bool rowBlank(int row) const;

  void clear();
  // Column 1 of the next row; on row 24 the text area scrolls instead.
  void rowEnd();
  // The glyph at the cursor; past the last column a row end follows.
  void putGlyph(std::uint8_t code);
  // putGlyph `count` times, a row at a time.
  void putGlyphs(std::uint8_t code, std::size_t count);
  void cursorRight();
  void cursorLeft();
  void placeCursor(int row, int column);
  void setCell(int row, int column, std::uint8_t code);
  void showCursor(CursorShape shape);
  void hideCursor() { cursorVisible_ = false; }

  void setObserver(ScreenObserver* observer) { observer_ = observer; }

 private:
  // Where a row is kept: the text rows in a ring that scrolling turns, so
  // that a scroll moves no cells; row 25 after them.
  std::size_t stored(int row) const {
    const auto at = static_cast<std::size_t>(row - 1);
    return row > TEXT_ROWS ? at : (at + top_) % TEXT_ROWS;
  }
  std::size_t index(int row, int column) const {
    return stored(row) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(column - 1);
  }
  void touch(int row) { versions_[stored(row)] = ++lastVersion_; }
  void scrollTextArea();

  int width_;
  std::vector<Cell> cells_;
  std::size_t top_ = 0;  // where row 1 is kept
  int row_ = 1;
  int column_ = 1;
  bool cursorVisible_ = false;
  CursorShape cursorShape_ = CursorShape::Underline;
  std::uint64_t scrollCount_ = 0;
  std::array<std::uint64_t, ROW_COUNT> versions_{};
  std::uint64_t lastVersion_ = 0;
  ScreenObserver* observer_ = nullptr;
};

}  // namespace swapdoc
