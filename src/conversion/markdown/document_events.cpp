/*
 * Ties each control code, enumerator and name together in one table, searched by code in one
 * direction and indexed by enumerator in the other.
 */
#include "conversion/markdown/document_events.h"

#include <array>

namespace swapdoc {

namespace {

struct EnhancementCode {
  std::uint8_t code;
  Enhancement enhancement;
  std::string_view name;
};

// Rows stand in the enumerators' order, since enhancementName uses the enumerator's value as the
// index: Italics, value 6, reads the seventh row.
constexpr std::array<EnhancementCode, ENHANCEMENT_KINDS> ENHANCEMENT_CODES{{
    {0x02, Enhancement::Bold, "bold"},
    {0x04, Enhancement::DoubleStrike, "double strike"},
    {0x13, Enhancement::Underline, "underline"},
    {0x14, Enhancement::Superscript, "superscript"},
    {0x16, Enhancement::Subscript, "subscript"},
    {0x18, Enhancement::Strikeout, "strikeout"},
    {0x19, Enhancement::Italics, "italics"},
}};

}  // namespace

std::optional<Enhancement> enhancementOfCode(std::uint8_t code) {
  for (const EnhancementCode& entry : ENHANCEMENT_CODES) {
    if (entry.code == code) return entry.enhancement;
  }
  return std::nullopt;
}

std::string_view enhancementName(Enhancement enhancement) {
  return ENHANCEMENT_CODES[static_cast<std::size_t>(enhancement)].name;
}

}  // namespace swapdoc
