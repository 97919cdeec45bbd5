// Any document through to-md's reader and writer. The Markdown is valid
// UTF-8, ends each line with LF and the text with one, has no line ending
// in a blank (two would be a hard line break) and no more than one empty
// line in a row, is the same whatever the blocks the document comes in, and
// outside comments puts a backslash only before a character of to-md's
// escape table, a blank or a line's end.
// The first byte chooses the options (underline, dot lines, comments,
// headings), a WordStar 5 to 7 header and where the document is cut into
// blocks; its length chooses the dialect.

#include <cstdint>
#include <string>

#include "conversion/document/markdown_escapes.h"
#include "fuzz_support.h"
#include "support/markdown_conversion.h"

namespace {

using namespace swapdoc;

bool validUtf8(const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80                    ? 1
                               : lead >= 0xC2 && lead <= 0xDF ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || at + length > text.size()) return false;
    for (std::size_t next = 1; next < length; ++next) {
      if ((static_cast<unsigned char>(text[at + next]) & 0xC0) != 0x80) return false;
    }
    at += length;
  }
  return true;
}

bool escapesOnlyTheirTable(const std::string& text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text.compare(at, 4, "<!--") == 0) {
      const std::size_t end = text.find("-->", at + 4);
      if (end == std::string::npos) return false;
      at = end + 2;
      continue;
    }
    if (text[at] != '\\') continue;
    if (at + 1 == text.size()) return false;
    const char next = text[++at];
    if (next != ' ' && next != '\n' &&
        ESCAPE_RULES[static_cast<unsigned char>(next)] == EscapeRule::Never) {
      return false;
    }
  }
  return true;
}

std::string header() {
  std::string bytes(128, '\0');
  bytes[0] = '\x1d';
  bytes[1] = '\x7d';
  bytes[125] = '\x7d';
  bytes[127] = '\x1d';
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  MarkdownOptions options;
  options.underlineSpan = (choice & 1) != 0;
  options.stripDots = (choice & 2) != 0;
  options.comments = (choice & 8) != 0;
  options.headings = (choice & 16) == 0;
  // The dialect by the input's length, apart from the block size.
  options.dialect = static_cast<MarkdownDialect>(size % 3);
  std::string document(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((choice & 4) != 0) document = header() + document;
  const std::size_t block = 1 + (choice >> 5);

  const std::string markdown = testing::markdownOf(document, options);
  REQUIRE(testing::markdownOf(document, options, block) == markdown);
  REQUIRE(validUtf8(markdown));
  REQUIRE(markdown.empty() || markdown.back() == '\n');
  REQUIRE(markdown.find("\n\n\n") == std::string::npos);
  REQUIRE(markdown.find(" \n") == std::string::npos);
  REQUIRE(markdown.rfind("\n", 0) != 0);
  REQUIRE(escapesOnlyTheirTable(markdown));
  return 0;
}
