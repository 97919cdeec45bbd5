#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace swapdoc {

// Why a character of the text may need a backslash in to-md's Markdown.
enum class EscapeRule : std::uint8_t {
  Never,
  Always,        // \ ` | [ {
  Star,          // * (by its neighbours, or inside a span of stars)
  Tilde,         // ~
  Caret,         // ^
  Underscore,    // _ where it could open or close emphasis
  Dollar,        // $ where it could open or close math
  Angle,         // < before a tag, a comment or an autolink
  Ampersand,     // & before an entity
  At,            // @ where pandoc would read a citation
  CloseBracket,  // ] before what makes a link, or inside a bracketed span
  OpenParen,     // ( right after a bracket's close
  Hyphen,        // - of a run of three or more, a rule for smart punctuation
  LineStart,     // only as a line's first characters, as line_start judges
  NoteTitle,     // " or ' that would open a link's title in a note's first line
};

struct EscapedCharacter {
  char code;
  EscapeRule rule;
};

// Every character to-md ever writes with a backslash before it. The fast
// path writes any other printing character as it is, the line-start judge
// and the inline writer escape only these, and the fuzz target checks that
// no other follows a backslash.
inline constexpr std::array<EscapedCharacter, 26> ESCAPED_CHARACTERS{{
    {'\\', EscapeRule::Always},   {'`', EscapeRule::Always},       {'|', EscapeRule::Always},
    {'[', EscapeRule::Always},    {'{', EscapeRule::Always},       {'*', EscapeRule::Star},
    {'~', EscapeRule::Tilde},     {'^', EscapeRule::Caret},        {'_', EscapeRule::Underscore},
    {'$', EscapeRule::Dollar},    {'<', EscapeRule::Angle},        {'&', EscapeRule::Ampersand},
    {'@', EscapeRule::At},        {']', EscapeRule::CloseBracket}, {'(', EscapeRule::OpenParen},
    {'-', EscapeRule::Hyphen},    {'#', EscapeRule::LineStart},    {'>', EscapeRule::LineStart},
    {'+', EscapeRule::LineStart}, {'=', EscapeRule::LineStart},    {':', EscapeRule::LineStart},
    {'%', EscapeRule::LineStart}, {'.', EscapeRule::LineStart},    {')', EscapeRule::LineStart},
    {'"', EscapeRule::NoteTitle}, {'\'', EscapeRule::NoteTitle},
}};

constexpr std::array<EscapeRule, 256> escapeRules() {
  std::array<EscapeRule, 256> rules{};
  for (const EscapedCharacter& entry : ESCAPED_CHARACTERS) {
    rules[static_cast<std::uint8_t>(entry.code)] = entry.rule;
  }
  return rules;
}
inline constexpr std::array<EscapeRule, 256> ESCAPE_RULES = escapeRules();

// The characters that need no backslash in a line's middle and that none
// beside them depends on: every printing one whose rule is a line start's
// or none, and "(", which the fast path escapes itself after a note's
// reference.
constexpr std::array<bool, 256> plainCodes() {
  std::array<bool, 256> plain{};
  for (std::size_t code = ' ' + 1; code < plain.size(); ++code) {
    const EscapeRule rule = ESCAPE_RULES[code];
    plain[code] = code != 127 && (rule == EscapeRule::Never || rule == EscapeRule::LineStart ||
                                  rule == EscapeRule::OpenParen || rule == EscapeRule::NoteTitle);
  }
  return plain;
}
inline constexpr std::array<bool, 256> PLAIN_CODES = plainCodes();

// GitHub's reader also makes links of bare addresses (www.x, http://x)
// and emoji of ":name:": there "." and ":" are judged by their neighbours.
constexpr std::array<bool, 256> gfmPlainCodes() {
  std::array<bool, 256> plain = PLAIN_CODES;
  plain['.'] = false;
  plain[':'] = false;
  return plain;
}
inline constexpr std::array<bool, 256> GFM_PLAIN_CODES = gfmPlainCodes();

}  // namespace swapdoc
