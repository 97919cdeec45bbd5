#include "terminal_interpreter.h"

#include <algorithm>
#include <cstdlib>

namespace swapdoc::host {

TerminalInterpreter::TerminalInterpreter(int rows, int columns)
    : rows_(rows),
      columns_(columns),
      cells_(static_cast<std::size_t>(rows * columns), " "),
      bottom_(rows) {}

std::string& TerminalInterpreter::at(int row, int column) {
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
}

const std::string& TerminalInterpreter::cell(int row, int column) const {
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
}

void TerminalInterpreter::feed(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
      control(bytes.substr(i + 2, end - i - 2), bytes[end]);
      i = end + 1;
    } else if (b == '\r') {
      column_ = 1;
      ++i;
    } else if (b == '\n') {
      lineFeed();
      ++i;
    } else if (b == '\a') {
      ++i;
    } else {
      std::size_t length = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
      put(std::string(bytes.substr(i, length)));
      i += length;
    }
  }
}

void TerminalInterpreter::put(std::string glyph) {
  at(row_, column_) = std::move(glyph);
  if (column_ < columns_) {
    ++column_;
  } else if (autowrap_) {
    unknown_.push_back("a write that wrapped");
  }
}

void TerminalInterpreter::lineFeed() {
  if (row_ == bottom_) {
    for (int r = top_; r < bottom_; ++r) {
      for (int c = 1; c <= columns_; ++c) at(r, c) = at(r + 1, c);
    }
    for (int c = 1; c <= columns_; ++c) at(bottom_, c) = " ";
  } else if (row_ < rows_) {
    ++row_;
  }
}

void TerminalInterpreter::control(std::string_view parameters, char final) {
  const std::string text(parameters);
  std::vector<int> numbers;
  bool privateMode = !text.empty() && text[0] == '?';
  std::string digits = privateMode ? text.substr(1) : text;
  std::size_t start = 0;
  while (start <= digits.size()) {
    const std::size_t semicolon = std::min(digits.find(';', start), digits.size());
    numbers.push_back(std::atoi(digits.substr(start, semicolon - start).c_str()));
    start = semicolon + 1;
  }
  const int first = numbers.empty() ? 0 : numbers[0];
  switch (final) {
    case 'H':
      row_ = std::max(1, first);
      column_ = numbers.size() > 1 ? std::max(1, numbers[1]) : 1;
      break;
    case 'K':
      for (int c = column_; c <= columns_; ++c) at(row_, c) = " ";
      break;
    case 'J':
      if (first == 2) std::fill(cells_.begin(), cells_.end(), " ");
      break;
    case 'r':
      top_ = numbers.size() > 1 && first > 0 ? first : 1;
      bottom_ = numbers.size() > 1 && numbers[1] > 0 ? numbers[1] : rows_;
      row_ = 1;
      column_ = 1;
      break;
    case 'h':
    case 'l':
      if (privateMode && first == 25) cursorVisible_ = final == 'h';
      if (privateMode && first == 7) autowrap_ = final == 'h';
      break;
    case 'q':
      cursorStyle_ = first;
      break;
    case 'm':
      break;
    default:
      unknown_.push_back(text + final);
  }
}

}  // namespace swapdoc::host
