#include "services/console/screen_model.h"

#include <algorithm>

namespace swapdoc {

ScreenModel::ScreenModel(int width)
    : width_(width), cells_(static_cast<std::size_t>(ROW_COUNT * width)) {
  for (int row = 1; row <= ROW_COUNT; ++row) touch(row);
}

std::string ScreenModel::rowCodes(int row) const {
  std::string codes;
  codes.reserve(static_cast<std::size_t>(width_));
  for (int column = 1; column <= width_; ++column) {
    codes.push_back(static_cast<char>(cell(row, column).code));
  }
  codes.erase(codes.find_last_not_of(static_cast<char>(BLANK)) + 1);
  return codes;
}

bool ScreenModel::rowBlank(int row) const {
  const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(index(row, 1));
  return std::all_of(first, first + width_, [](const Cell& c) { return c.code == BLANK; });
}

void ScreenModel::clear() {
  if (observer_ != nullptr) observer_->aboutToClear(*this);
  std::fill(cells_.begin(), cells_.end(), Cell{});
  for (int row = 1; row <= ROW_COUNT; ++row) touch(row);
  row_ = 1;
  column_ = 1;
}

void ScreenModel::rowEnd() {
  if (observer_ != nullptr) observer_->rowLeft(*this, row_);
  if (row_ < TEXT_ROWS) {
    ++row_;
  } else {
    scrollTextArea();
  }
  column_ = 1;
}

void ScreenModel::scrollTextArea() {
  // Row 1 goes; kept where it was, blank, it is row 24 now.
  const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(index(1, 1));
  std::fill(first, first + width_, Cell{});
  top_ = (top_ + 1) % TEXT_ROWS;
  touch(TEXT_ROWS);
  ++scrollCount_;
}

void ScreenModel::putGlyph(std::uint8_t code) {
  cells_[index(row_, column_)].code = code;
  touch(row_);
  if (column_ < width_) {
    ++column_;
  } else {
    rowEnd();
  }
}

void ScreenModel::putGlyphs(std::uint8_t code, std::size_t count) {
  while (count > 0) {
    const auto room = static_cast<std::size_t>(width_) - static_cast<std::size_t>(column_) + 1;
    const std::size_t put = std::min(count, room);
    const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(index(row_, column_));
    std::for_each(first, first + static_cast<std::ptrdiff_t>(put),
                  [code](Cell& cell) { cell.code = code; });
    touch(row_);
    count -= put;
    if (put == room) {
      rowEnd();
    } else {
      column_ += static_cast<int>(put);
    }
  }
}

void ScreenModel::cursorRight() {
  if (column_ < width_) {
    ++column_;
  } else {
    rowEnd();
  }
}

void ScreenModel::cursorLeft() {
  if (column_ > 1) {
    --column_;
  } else if (row_ > 1) {
    --row_;
    column_ = width_;
  }
}

void ScreenModel::placeCursor(int row, int column) {
  row_ = row;
  column_ = column;
}

void ScreenModel::setCell(int row, int column, std::uint8_t code) {
  cells_[index(row, column)].code = code;
  touch(row);
}

void ScreenModel::showCursor(CursorShape shape) {
  cursorVisible_ = true;
  cursorShape_ = shape;
}

}  // namespace swapdoc
