#pragma once

// What pandoc and cmark make of a Markdown text, as the read-back tests
// compare it with the document it came from: blocks of lines of characters,
// each with the spans over it, and whatever construct a plain document
// never gives (a list, a heading, code, math, a link, a citation) named as
// a fault.

#include <cstdint>
#include <string>
#include <vector>

namespace swapdoc::testing {

namespace spans {
constexpr std::uint8_t STRONG = 1;
constexpr std::uint8_t EMPHASIS = 2;
constexpr std::uint8_t STRIKEOUT = 4;
constexpr std::uint8_t SUPERSCRIPT = 8;
constexpr std::uint8_t SUBSCRIPT = 16;
constexpr std::uint8_t UNDERLINE = 32;
}  // namespace spans

// A line as read: its bytes (UTF-8) and the spans over each byte.
struct ReadLine {
  std::string text;
  std::vector<std::uint8_t> spans;
  void add(const std::string& more, std::uint8_t over) {
    text += more;
    spans.insert(spans.end(), more.size(), over);
  }
};

struct ReadBlock {
  // Lines: a line block (pandoc's); Heading: of `level`.
  enum class Kind { Paragraph, Lines, Heading, Comment, PageBreak };
  Kind kind = Kind::Paragraph;
  int level = 0;
  std::vector<ReadLine> lines;  // a comment's text is its one line
};

struct ReadDocument {
  std::vector<ReadBlock> blocks;
  std::vector<std::vector<ReadBlock>> notes;  // the footnotes, in order
  std::vector<std::string> faults;            // constructs a document never gives
};

// pandoc's Markdown with its default extensions but typographic quotes
// and dashes, read through its JSON tree.
ReadDocument readWithPandoc(const std::string& markdown);
// The same tree read by another of pandoc's readers ("commonmark",
// "commonmark_x", "gfm"); with `spanTags`, the HTML tags <sup>, <sub>,
// <ins> and <del> are the spans they stand for, not raw HTML.
ReadDocument readWithPandoc(const std::string& markdown, const std::string& reader,
                            bool spanTags = false);
// The faults that make a link, an image, raw HTML (a comment aside) or an
// element with attributes: what no reader may find in to-md's Markdown.
std::vector<std::string> markupFaults(const ReadDocument& document);
// cmark's CommonMark, read through its XML tree.
ReadDocument readWithCmark(const std::string& markdown, bool spanTags = false);

// Whether the reader is installed; the tests fail, and say so, without it.
bool readerInstalled(const std::string& program);

}  // namespace swapdoc::testing
