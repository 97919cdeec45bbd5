#pragma once

#include <cstdint>

namespace swapdoc {

// The keys of the PC keyboard that have no character code of their own.
enum class ExtendedKey : std::uint8_t {
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  CtrlHome,
  CtrlEnd,
  CtrlLeft,
  CtrlRight,
  Insert,
  Delete,
  PageUp,
  PageDown,
  CtrlPageUp,
  CtrlPageDown,
  CtrlEnter,
  Function,
  Other,
};

// One key as the keyboard reports it: a character code 0 to 255, an
// extended key, or Ctrl+Break noticed while the key was awaited.
struct Key {
  enum class Kind : std::uint8_t { Character, Extended, Break };

  Kind kind = Kind::Character;
  std::uint8_t code = 0;
  ExtendedKey extended = ExtendedKey::Other;

  static constexpr Key character(std::uint8_t code) { return Key{Kind::Character, code, {}}; }
  static constexpr Key extendedKey(ExtendedKey key) { return Key{Kind::Extended, 0, key}; }
  static constexpr Key breakKey() { return Key{Kind::Break, 0, {}}; }

  friend bool operator==(const Key&, const Key&) = default;
};

}  // namespace swapdoc
