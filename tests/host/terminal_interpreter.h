#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace swapdoc::host {

// A tiny terminal that understands just the sequences the renderer sends
// (CUP, CR, LF within a scroll region, DECSTBM, EL, ED, cursor modes, SGR),
// so that what the renderer wrote can be compared cell by cell with the
// model.
class TerminalInterpreter {
 public:
  TerminalInterpreter(int rows, int columns);

  void feed(std::string_view bytes);

  // The UTF-8 of a cell.
  const std::string& cell(int row, int column) const;
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  bool cursorVisible() const { return cursorVisible_; }
  int cursorStyle() const { return cursorStyle_; }
  // Sequences it did not understand.
  const std::vector<std::string>& unknown() const { return unknown_; }

 private:
  void control(std::string_view parameters, char final);
  void lineFeed();
  void put(std::string glyph);
  std::string& at(int row, int column);

  int rows_;
  int columns_;
  std::vector<std::string> cells_;
  int row_ = 1;
  int column_ = 1;
  int top_ = 1;
  int bottom_;
  bool autowrap_ = true;
  bool cursorVisible_ = true;
  int cursorStyle_ = 0;
  std::vector<std::string> unknown_;
};

}  // namespace swapdoc::host
