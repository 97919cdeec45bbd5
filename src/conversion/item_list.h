#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace swapdoc {

// Reads the items of built-in text records strictly in order: blanks in
// front skipped, an item up to the next comma or the record's end, a quoted
// item the text between its quotes, any other with trailing spaces removed.
class ItemList {
 public:
  explicit ItemList(std::span<const std::string_view> records) : records_(records) {}

  std::string_view nextItem();
  int nextInteger();

 private:
  std::span<const std::string_view> records_;
  std::size_t record_ = 0;
  std::size_t at_ = 0;
};

}  // namespace swapdoc
