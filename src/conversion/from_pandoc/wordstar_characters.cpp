#include "conversion/from_pandoc/wordstar_characters.h"

#include <algorithm>
#include <array>
#include <utility>

#include "services/text/pc_characters.h"

namespace swapdoc {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;
constexpr std::uint8_t EXTENDED_START = 0x1B;
constexpr std::uint8_t EXTENDED_END = 0x1C;

struct Nearest {
  char32_t character;
  const char* ascii;
};

// Latin letters with their accents dropped, ligatures spelled out,
// typographic punctuation as it is typed on a typewriter; sorted.
constexpr Nearest NEAREST[] = {
    {0xA0, " "},    {0xA6, "|"},    {0xA9, "(c)"},  {0xAE, "(R)"},   {0xB3, "3"},
    {0xB9, "1"},    {0xBE, "34"},   {0xC0, "A"},    {0xC1, "A"},     {0xC2, "A"},
    {0xC3, "A"},    {0xC8, "E"},    {0xCA, "E"},    {0xCB, "E"},     {0xCC, "I"},
    {0xCD, "I"},    {0xCE, "I"},    {0xCF, "I"},    {0xD0, "D"},     {0xD2, "O"},
    {0xD3, "O"},    {0xD4, "O"},    {0xD5, "O"},    {0xD7, "x"},     {0xD8, "O"},
    {0xD9, "U"},    {0xDA, "U"},    {0xDB, "U"},    {0xDD, "Y"},     {0xDE, "Th"},
    {0xE3, "a"},    {0xF0, "d"},    {0xF5, "o"},    {0xF8, "o"},     {0xFD, "y"},
    {0xFE, "th"},   {0x100, "A"},   {0x101, "a"},   {0x102, "A"},    {0x103, "a"},
    {0x104, "A"},   {0x105, "a"},   {0x106, "C"},   {0x107, "c"},    {0x108, "C"},
    {0x109, "c"},   {0x10A, "C"},   {0x10B, "c"},   {0x10C, "C"},    {0x10D, "c"},
    {0x10E, "D"},   {0x10F, "d"},   {0x110, "D"},   {0x111, "d"},    {0x112, "E"},
    {0x113, "e"},   {0x114, "E"},   {0x115, "e"},   {0x116, "E"},    {0x117, "e"},
    {0x118, "E"},   {0x119, "e"},   {0x11A, "E"},   {0x11B, "e"},    {0x11C, "G"},
    {0x11D, "g"},   {0x11E, "G"},   {0x11F, "g"},   {0x120, "G"},    {0x121, "g"},
    {0x122, "G"},   {0x123, "g"},   {0x124, "H"},   {0x125, "h"},    {0x126, "H"},
    {0x127, "h"},   {0x128, "I"},   {0x129, "i"},   {0x12A, "I"},    {0x12B, "i"},
    {0x12C, "I"},   {0x12D, "i"},   {0x12E, "I"},   {0x12F, "i"},    {0x130, "I"},
    {0x131, "i"},   {0x132, "IJ"},  {0x133, "ij"},  {0x134, "J"},    {0x135, "j"},
    {0x136, "K"},   {0x137, "k"},   {0x138, "q"},   {0x139, "L"},    {0x13A, "l"},
    {0x13B, "L"},   {0x13C, "l"},   {0x13D, "L"},   {0x13E, "l"},    {0x13F, "L"},
    {0x140, "l"},   {0x141, "L"},   {0x142, "l"},   {0x143, "N"},    {0x144, "n"},
    {0x145, "N"},   {0x146, "n"},   {0x147, "N"},   {0x148, "n"},    {0x149, "n"},
    {0x14A, "N"},   {0x14B, "n"},   {0x14C, "O"},   {0x14D, "o"},    {0x14E, "O"},
    {0x14F, "o"},   {0x150, "O"},   {0x151, "o"},   {0x152, "OE"},   {0x153, "oe"},
    {0x154, "R"},   {0x155, "r"},   {0x156, "R"},   {0x157, "r"},    {0x158, "R"},
    {0x159, "r"},   {0x15A, "S"},   {0x15B, "s"},   {0x15C, "S"},    {0x15D, "s"},
    {0x15E, "S"},   {0x15F, "s"},   {0x160, "S"},   {0x161, "s"},    {0x162, "T"},
    {0x163, "t"},   {0x164, "T"},   {0x165, "t"},   {0x166, "T"},    {0x167, "t"},
    {0x168, "U"},   {0x169, "u"},   {0x16A, "U"},   {0x16B, "u"},    {0x16C, "U"},
    {0x16D, "u"},   {0x16E, "U"},   {0x16F, "u"},   {0x170, "U"},    {0x171, "u"},
    {0x172, "U"},   {0x173, "u"},   {0x174, "W"},   {0x175, "w"},    {0x176, "Y"},
    {0x177, "y"},   {0x178, "Y"},   {0x179, "Z"},   {0x17A, "z"},    {0x17B, "Z"},
    {0x17C, "z"},   {0x17D, "Z"},   {0x17E, "z"},   {0x17F, "s"},    {0x180, "b"},
    {0x189, "D"},   {0x197, "I"},   {0x19A, "l"},   {0x1A0, "O"},    {0x1A1, "o"},
    {0x1AF, "U"},   {0x1B0, "u"},   {0x1B5, "Z"},   {0x1B6, "z"},    {0x1C4, "DZ"},
    {0x1C5, "Dz"},  {0x1C6, "dz"},  {0x1C7, "LJ"},  {0x1C8, "Lj"},   {0x1C9, "lj"},
    {0x1CA, "NJ"},  {0x1CB, "Nj"},  {0x1CC, "nj"},  {0x1CD, "A"},    {0x1CE, "a"},
    {0x1CF, "I"},   {0x1D0, "i"},   {0x1D1, "O"},   {0x1D2, "o"},    {0x1D3, "U"},
    {0x1D4, "u"},   {0x1D5, "U"},   {0x1D6, "u"},   {0x1D7, "U"},    {0x1D8, "u"},
    {0x1D9, "U"},   {0x1DA, "u"},   {0x1DB, "U"},   {0x1DC, "u"},    {0x1DE, "A"},
    {0x1DF, "a"},   {0x1E0, "A"},   {0x1E1, "a"},   {0x1E2, "AE"},   {0x1E3, "ae"},
    {0x1E4, "G"},   {0x1E5, "g"},   {0x1E6, "G"},   {0x1E7, "g"},    {0x1E8, "K"},
    {0x1E9, "k"},   {0x1EA, "O"},   {0x1EB, "o"},   {0x1EC, "O"},    {0x1ED, "o"},
    {0x1F0, "j"},   {0x1F1, "DZ"},  {0x1F2, "Dz"},  {0x1F3, "dz"},   {0x1F4, "G"},
    {0x1F5, "g"},   {0x1F8, "N"},   {0x1F9, "n"},   {0x1FA, "A"},    {0x1FB, "a"},
    {0x1FC, "AE"},  {0x1FD, "ae"},  {0x1FE, "O"},   {0x1FF, "o"},    {0x200, "A"},
    {0x201, "a"},   {0x202, "A"},   {0x203, "a"},   {0x204, "E"},    {0x205, "e"},
    {0x206, "E"},   {0x207, "e"},   {0x208, "I"},   {0x209, "i"},    {0x20A, "I"},
    {0x20B, "i"},   {0x20C, "O"},   {0x20D, "o"},   {0x20E, "O"},    {0x20F, "o"},
    {0x210, "R"},   {0x211, "r"},   {0x212, "R"},   {0x213, "r"},    {0x214, "U"},
    {0x215, "u"},   {0x216, "U"},   {0x217, "u"},   {0x218, "S"},    {0x219, "s"},
    {0x21A, "T"},   {0x21B, "t"},   {0x21E, "H"},   {0x21F, "h"},    {0x226, "A"},
    {0x227, "a"},   {0x228, "E"},   {0x229, "e"},   {0x22A, "O"},    {0x22B, "o"},
    {0x22C, "O"},   {0x22D, "o"},   {0x22E, "O"},   {0x22F, "o"},    {0x230, "O"},
    {0x231, "o"},   {0x232, "Y"},   {0x233, "y"},   {0x1E00, "A"},   {0x1E01, "a"},
    {0x1E02, "B"},  {0x1E03, "b"},  {0x1E04, "B"},  {0x1E05, "b"},   {0x1E06, "B"},
    {0x1E07, "b"},  {0x1E08, "C"},  {0x1E09, "c"},  {0x1E0A, "D"},   {0x1E0B, "d"},
    {0x1E0C, "D"},  {0x1E0D, "d"},  {0x1E0E, "D"},  {0x1E0F, "d"},   {0x1E10, "D"},
    {0x1E11, "d"},  {0x1E12, "D"},  {0x1E13, "d"},  {0x1E14, "E"},   {0x1E15, "e"},
    {0x1E16, "E"},  {0x1E17, "e"},  {0x1E18, "E"},  {0x1E19, "e"},   {0x1E1A, "E"},
    {0x1E1B, "e"},  {0x1E1C, "E"},  {0x1E1D, "e"},  {0x1E1E, "F"},   {0x1E1F, "f"},
    {0x1E20, "G"},  {0x1E21, "g"},  {0x1E22, "H"},  {0x1E23, "h"},   {0x1E24, "H"},
    {0x1E25, "h"},  {0x1E26, "H"},  {0x1E27, "h"},  {0x1E28, "H"},   {0x1E29, "h"},
    {0x1E2A, "H"},  {0x1E2B, "h"},  {0x1E2C, "I"},  {0x1E2D, "i"},   {0x1E2E, "I"},
    {0x1E2F, "i"},  {0x1E30, "K"},  {0x1E31, "k"},  {0x1E32, "K"},   {0x1E33, "k"},
    {0x1E34, "K"},  {0x1E35, "k"},  {0x1E36, "L"},  {0x1E37, "l"},   {0x1E38, "L"},
    {0x1E39, "l"},  {0x1E3A, "L"},  {0x1E3B, "l"},  {0x1E3C, "L"},   {0x1E3D, "l"},
    {0x1E3E, "M"},  {0x1E3F, "m"},  {0x1E40, "M"},  {0x1E41, "m"},   {0x1E42, "M"},
    {0x1E43, "m"},  {0x1E44, "N"},  {0x1E45, "n"},  {0x1E46, "N"},   {0x1E47, "n"},
    {0x1E48, "N"},  {0x1E49, "n"},  {0x1E4A, "N"},  {0x1E4B, "n"},   {0x1E4C, "O"},
    {0x1E4D, "o"},  {0x1E4E, "O"},  {0x1E4F, "o"},  {0x1E50, "O"},   {0x1E51, "o"},
    {0x1E52, "O"},  {0x1E53, "o"},  {0x1E54, "P"},  {0x1E55, "p"},   {0x1E56, "P"},
    {0x1E57, "p"},  {0x1E58, "R"},  {0x1E59, "r"},  {0x1E5A, "R"},   {0x1E5B, "r"},
    {0x1E5C, "R"},  {0x1E5D, "r"},  {0x1E5E, "R"},  {0x1E5F, "r"},   {0x1E60, "S"},
    {0x1E61, "s"},  {0x1E62, "S"},  {0x1E63, "s"},  {0x1E64, "S"},   {0x1E65, "s"},
    {0x1E66, "S"},  {0x1E67, "s"},  {0x1E68, "S"},  {0x1E69, "s"},   {0x1E6A, "T"},
    {0x1E6B, "t"},  {0x1E6C, "T"},  {0x1E6D, "t"},  {0x1E6E, "T"},   {0x1E6F, "t"},
    {0x1E70, "T"},  {0x1E71, "t"},  {0x1E72, "U"},  {0x1E73, "u"},   {0x1E74, "U"},
    {0x1E75, "u"},  {0x1E76, "U"},  {0x1E77, "u"},  {0x1E78, "U"},   {0x1E79, "u"},
    {0x1E7A, "U"},  {0x1E7B, "u"},  {0x1E7C, "V"},  {0x1E7D, "v"},   {0x1E7E, "V"},
    {0x1E7F, "v"},  {0x1E80, "W"},  {0x1E81, "w"},  {0x1E82, "W"},   {0x1E83, "w"},
    {0x1E84, "W"},  {0x1E85, "w"},  {0x1E86, "W"},  {0x1E87, "w"},   {0x1E88, "W"},
    {0x1E89, "w"},  {0x1E8A, "X"},  {0x1E8B, "x"},  {0x1E8C, "X"},   {0x1E8D, "x"},
    {0x1E8E, "Y"},  {0x1E8F, "y"},  {0x1E90, "Z"},  {0x1E91, "z"},   {0x1E92, "Z"},
    {0x1E93, "z"},  {0x1E94, "Z"},  {0x1E95, "z"},  {0x1E96, "h"},   {0x1E97, "t"},
    {0x1E98, "w"},  {0x1E99, "y"},  {0x1E9A, "a"},  {0x1E9B, "s"},   {0x1EA0, "A"},
    {0x1EA1, "a"},  {0x1EA2, "A"},  {0x1EA3, "a"},  {0x1EA4, "A"},   {0x1EA5, "a"},
    {0x1EA6, "A"},  {0x1EA7, "a"},  {0x1EA8, "A"},  {0x1EA9, "a"},   {0x1EAA, "A"},
    {0x1EAB, "a"},  {0x1EAC, "A"},  {0x1EAD, "a"},  {0x1EAE, "A"},   {0x1EAF, "a"},
    {0x1EB0, "A"},  {0x1EB1, "a"},  {0x1EB2, "A"},  {0x1EB3, "a"},   {0x1EB4, "A"},
    {0x1EB5, "a"},  {0x1EB6, "A"},  {0x1EB7, "a"},  {0x1EB8, "E"},   {0x1EB9, "e"},
    {0x1EBA, "E"},  {0x1EBB, "e"},  {0x1EBC, "E"},  {0x1EBD, "e"},   {0x1EBE, "E"},
    {0x1EBF, "e"},  {0x1EC0, "E"},  {0x1EC1, "e"},  {0x1EC2, "E"},   {0x1EC3, "e"},
    {0x1EC4, "E"},  {0x1EC5, "e"},  {0x1EC6, "E"},  {0x1EC7, "e"},   {0x1EC8, "I"},
    {0x1EC9, "i"},  {0x1ECA, "I"},  {0x1ECB, "i"},  {0x1ECC, "O"},   {0x1ECD, "o"},
    {0x1ECE, "O"},  {0x1ECF, "o"},  {0x1ED0, "O"},  {0x1ED1, "o"},   {0x1ED2, "O"},
    {0x1ED3, "o"},  {0x1ED4, "O"},  {0x1ED5, "o"},  {0x1ED6, "O"},   {0x1ED7, "o"},
    {0x1ED8, "O"},  {0x1ED9, "o"},  {0x1EDA, "O"},  {0x1EDB, "o"},   {0x1EDC, "O"},
    {0x1EDD, "o"},  {0x1EDE, "O"},  {0x1EDF, "o"},  {0x1EE0, "O"},   {0x1EE1, "o"},
    {0x1EE2, "O"},  {0x1EE3, "o"},  {0x1EE4, "U"},  {0x1EE5, "u"},   {0x1EE6, "U"},
    {0x1EE7, "u"},  {0x1EE8, "U"},  {0x1EE9, "u"},  {0x1EEA, "U"},   {0x1EEB, "u"},
    {0x1EEC, "U"},  {0x1EED, "u"},  {0x1EEE, "U"},  {0x1EEF, "u"},   {0x1EF0, "U"},
    {0x1EF1, "u"},  {0x1EF2, "Y"},  {0x1EF3, "y"},  {0x1EF4, "Y"},   {0x1EF5, "y"},
    {0x1EF6, "Y"},  {0x1EF7, "y"},  {0x1EF8, "Y"},  {0x1EF9, "y"},   {0x2010, "-"},
    {0x2011, "-"},  {0x2012, "-"},  {0x2013, "--"}, {0x2014, "---"}, {0x2015, "---"},
    {0x2018, "'"},  {0x2019, "'"},  {0x201A, "'"},  {0x201B, "'"},   {0x201C, "\""},
    {0x201D, "\""}, {0x201E, "\""}, {0x201F, "\""}, {0x2020, "+"},   {0x2021, "+"},
    {0x2022, "*"},  {0x2024, "."},  {0x2025, ".."}, {0x2026, "..."}, {0x2032, "'"},
    {0x2033, "\""}, {0x2039, "<"},  {0x203A, ">"},  {0x203C, "!!"},  {0x2044, "/"},
    {0x2047, "??"}, {0x2048, "?!"}, {0x2049, "!?"}, {0x20AC, "EUR"}, {0x2122, "(TM)"},
    {0x2190, "<-"}, {0x2192, "->"}, {0x2212, "-"},
};

// The PC characters 128 to 255, sorted by character, for the way back.
struct PcIndex {
  std::array<std::pair<char32_t, std::uint8_t>, 128> entries{};
  PcIndex() {
    for (int code = 128; code < 256; ++code) {
      entries[static_cast<std::size_t>(code - 128)] = {pcCharacter(static_cast<std::uint8_t>(code)),
                                                       static_cast<std::uint8_t>(code)};
    }
    std::sort(entries.begin(), entries.end());
  }
  std::uint8_t find(char32_t character) const {
    const auto found = std::lower_bound(entries.begin(), entries.end(),
                                        std::pair<char32_t, std::uint8_t>{character, 0});
    return found != entries.end() && found->first == character ? found->second : 0;
  }
};

const PcIndex& pcIndex() {
  static const PcIndex index;
  return index;
}

const char* nearestAscii(char32_t character) {
  const auto found = std::lower_bound(
      std::begin(NEAREST), std::end(NEAREST), character,
      [](const Nearest& entry, char32_t wanted) { return entry.character < wanted; });
  return found != std::end(NEAREST) && found->character == character ? found->ascii : nullptr;
}

// The dashes, dots and quotes that typesetting (pandoc's among them) makes
// of what was typed in ASCII: going back to that is no loss.
bool typedAsAscii(char32_t character) {
  return character == 0x2013 || character == 0x2014 || character == 0x2018 || character == 0x2019 ||
         character == 0x201C || character == 0x201D || character == 0x2026;
}

// Characters that take no room and mean nothing on a typed page.
bool invisible(char32_t character) {
  return character == 0xAD || (character >= 0x200B && character <= 0x200F) || character == 0x2060 ||
         character == 0xFEFF;
}

}  // namespace

WordStarCharacter wordStarCharacter(char32_t character) {
  if (character >= 0x20 && character < 0x7F) {
    return {std::string(1, static_cast<char>(character)), 1, false};
  }
  // A no-break space is the blank the author typed; the PC's own (255)
  // would print as a character of its own in WordStar.
  if (character == 0xA0 || character == 0x202F) return {" ", 1, false};
  if (invisible(character)) return {};
  if (character >= 0x80) {
    if (const std::uint8_t code = pcIndex().find(character); code != 0) {
      return {std::string{static_cast<char>(EXTENDED_START), static_cast<char>(code),
                          static_cast<char>(EXTENDED_END)},
              1, false};
    }
    if (const char* ascii = nearestAscii(character)) {
      const std::string text(ascii);
      return {text, static_cast<int>(text.size()), !typedAsAscii(character)};
    }
  }
  return {"?", 1, true};
}

std::uint8_t pcByteOf(char32_t character) {
  if (character >= 0x20 && character < 0x7F) return static_cast<std::uint8_t>(character);
  return character >= 0x80 ? pcIndex().find(character) : 0;
}

char32_t Utf8Reader::next() {
  const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(text_[at]); };
  const std::uint8_t lead = byte(at_++);
  if (lead < 0x80) return lead;
  int more = 0;
  char32_t value = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead < 0xE0) {
    more = 1, value = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    more = 2, value = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    more = 3, value = lead & 0x07, least = 0x10000;
  } else {
    return REPLACEMENT;
  }
  for (; more > 0; --more) {
    if (atEnd() || (byte(at_) & 0xC0) != 0x80) return REPLACEMENT;
    value = (value << 6) | (byte(at_++) & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) {
    return REPLACEMENT;
  }
  return value;
}

}  // namespace swapdoc
