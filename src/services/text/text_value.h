#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/text/text_store.h"

namespace swapdoc {

// A string of 0 to 32,767 bytes, with no character meaning, living in a
// TextStore. Positions count from 1. Every value holds its share of the store
// for as long as it exists, so a value built from others is built while they
// still exist, as the store counts it.
class TextValue {
 public:
  static constexpr std::size_t MAX_LENGTH = 32767;

  explicit TextValue(TextStore& store);
  TextValue(TextStore& store, std::string_view bytes);
  TextValue(const TextValue& other);
  TextValue(TextValue&& other) noexcept;
  TextValue& operator=(const TextValue& other);
  TextValue& operator=(TextValue&& other) noexcept;
  ~TextValue();

  // The text of one byte; a code outside 0 to 255 raises 5.
  static TextValue fromCode(TextStore& store, int code);

  std::size_t length() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  std::string_view bytes() const { return bytes_; }
  // The byte at position (1-based), which must exist.
  std::uint8_t codeAt(std::size_t position) const {
    return static_cast<std::uint8_t>(bytes_[position - 1]);
  }
  // Raises 5 on the empty text.
  std::uint8_t firstCode() const;

  // n below 0 raises 5; n at or above the length gives the whole text.
  TextValue left(int n) const;
  TextValue right(int n) const;
  // Up to n bytes from position p: p below 1 or n below 0 raises 5, p beyond
  // the length gives the empty text.
  TextValue mid(int p, int n = static_cast<int>(MAX_LENGTH)) const;

  // Position of the first occurrence of `text` from position 1; 0 when it
  // does not occur or is empty.
  std::size_t find(std::string_view text) const;

  // Copies at most n bytes of `source` over this text from position p,
  // never changing the length. p below 1, p beyond the length or n below 0
  // raises 5.
  void overwrite(int p, std::string_view source, int n);

  // Growth in place, charged as the join that builds the longer text while
  // the shorter one still exists. Beyond MAX_LENGTH raises 5.
  void append(std::uint8_t byte);
  void append(std::string_view tail);

  // Shortening in place; the store's room for what a caller builds on the
  // way there is the caller's to check.
  void removeAt(std::size_t position);
  void clear();

  TextStore& store() const { return *store_; }

  // A value made from bytes the caller has already gathered; charged like
  // any new value.
  static TextValue adopt(TextStore& store, std::string&& bytes);

  friend bool operator==(const TextValue& a, const TextValue& b) { return a.bytes_ == b.bytes_; }
  friend bool operator==(const TextValue& a, std::string_view b) { return a.bytes_ == b; }
  // Unsigned byte order; when one begins the other the shorter comes first.
  friend std::strong_ordering operator<=>(const TextValue& a, const TextValue& b);

 private:
  struct Adopted {};
  TextValue(TextStore& store, std::string&& bytes, Adopted);

  void recharge(std::size_t newLength);
  void settleCharge(std::size_t newCharge);

  TextStore* store_;
  std::string bytes_;
  std::size_t charge_;
};

// Joining two texts: beyond MAX_LENGTH raises 5, no room in the store 14.
TextValue operator+(const TextValue& a, const TextValue& b);

}  // namespace swapdoc
