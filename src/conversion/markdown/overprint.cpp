/*
 * Finds the accent's row, then uses the letter's position in it to pick the composed PC code.
 */
#include "conversion/markdown/overprint.h"

#include <array>
#include <string_view>

namespace swapdoc {

namespace {

struct Composition {
  char accent;
  std::string_view letters;
  std::string_view composed;  // the PC codes, one for each letter
};

// Both strings of a row must keep the same order and length: E, at index 5 of the first row, gives
// 90h.
constexpr std::array<Composition, 6> COMPOSITIONS{{
    {'\'', "aeiouE", "\xa0\x82\xa1\xa2\xa3\x90"},
    {'`', "aeiou", "\x85\x8a\x8d\x95\x97"},
    {'^', "aeiou", "\x83\x88\x8c\x93\x96"},
    {'~', "nN", "\xa4\xa5"},
    {'"', "aeiouyAOU", "\x84\x89\x8b\x94\x81\x98\x8e\x99\x9a"},
    {',', "cC", "\x87\x80"},
}};

}  // namespace

std::optional<std::uint8_t> composedCharacter(std::uint8_t letter, std::uint8_t accent) {
  for (const Composition& composition : COMPOSITIONS) {
    if (static_cast<std::uint8_t>(composition.accent) != accent) continue;
    const std::size_t at = composition.letters.find(static_cast<char>(letter));
    // Each accent has one row, so a letter missing from it ends the search.
    if (at == std::string_view::npos) return std::nullopt;
    return static_cast<std::uint8_t>(composition.composed[at]);
  }
  return std::nullopt;
}

}  // namespace swapdoc
