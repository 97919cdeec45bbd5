// to-md's Markdown read back by pandoc and cmark: every word of the
// document in its order (the words of to-dos --unix), every enhancement the
// span over the same characters, every paragraph and hard line break where
// the document has one and nowhere else, and no construct the document
// does not hold. The documents: the real ones in the shared samples, when
// they are there, and random ones full of what Markdown would misread.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/fake_host.h"
#include "support/markdown_conversion.h"
#include "support/markdown_readers.h"
#include "support/project_paths.h"
#include "support/shell.h"
#include "support/wordstar5to7_bytes.h"

namespace swapdoc {
namespace {

using testing::ReadBlock;
using testing::ReadDocument;
using testing::ReadLine;
namespace spans = testing::spans;

using testing::SAMPLES;

using testing::swapdocBinary;

// ---- What the document says, read by the rules of the mapping, line by
// line: an independent reading of a WordStar 3/4 document.

// What is on over a character, for the headings' rule.
constexpr std::uint8_t BOLD_ON = 1;
constexpr std::uint8_t UNDERLINE_ON = 2;
constexpr std::uint8_t ITALICS_ON = 4;

struct DocumentLine {
  ReadLine text;                 // soft hyphens as byte 31
  std::vector<std::uint8_t> on;  // for each byte of the text
  bool soft = false;
};

std::uint8_t spanOfCode(std::uint8_t code) {
  switch (code) {
    case 0x02:
    case 0x04:
      return spans::STRONG;
    case 0x13:
    case 0x19:
      return spans::EMPHASIS;
    case 0x18:
      return spans::STRIKEOUT;
    case 0x14:
      return spans::SUPERSCRIPT;
    case 0x16:
      return spans::SUBSCRIPT;
    default:
      return 0;
  }
}

std::vector<DocumentLine> documentLines(const std::string& bytes) {
  std::vector<DocumentLine> lines(1);
  std::array<int, 32> toggled{};
  std::array<int, 32> atLineStart{};
  const auto spansNow = [&] {
    std::uint8_t over = 0;
    for (int code = 0; code < 32; ++code) {
      if (toggled[static_cast<std::size_t>(code)] % 2 == 1) {
        over |= spanOfCode(static_cast<std::uint8_t>(code));
      }
    }
    return over;
  };
  bool afterCr = false;
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == 26) break;
    if (afterCr && (byte & 0x7F) == '\n') {
      afterCr = false;
      continue;
    }
    afterCr = false;
    const auto code = static_cast<std::uint8_t>(byte & 0x7F);
    ReadLine& line = lines.back().text;
    if (code >= 32 && code < 127) {
      line.add(std::string(1, static_cast<char>(code)), spansNow());
      const auto odd = [&](int which) { return toggled[static_cast<std::size_t>(which)] % 2 == 1; };
      lines.back().on.push_back(static_cast<std::uint8_t>((odd(2) || odd(4) ? BOLD_ON : 0) |
                                                          (odd(0x13) ? UNDERLINE_ON : 0) |
                                                          (odd(0x19) ? ITALICS_ON : 0)));
    } else if (code == '\t' || code == 31) {
      line.add(std::string(1, static_cast<char>(code)), 0);
      lines.back().on.push_back(0);
    } else if (code == '\r') {
      lines.back().soft = byte == 0x8D;
      // A dot line's codes are its own.
      if (!line.text.empty() && line.text[0] == '.') toggled = atLineStart;
      atLineStart = toggled;
      lines.emplace_back();
      afterCr = true;
    } else if (spanOfCode(code) != 0) {
      ++toggled[code];
    }
  }
  if (lines.back().text.text.empty()) lines.pop_back();
  return lines;
}

bool isBlankByte(char c) {
  return c == ' ' || c == '\t';
}

// The line without its soft hyphens and its blanks at both ends; whether
// it ended in a soft hyphen or a hyphen of its own, which a soft return
// joins to the next line with no blank.
ReadLine content(const ReadLine& line, bool& joins) {
  ReadLine out;
  bool hyphenLast = false;
  for (std::size_t at = 0; at < line.text.size(); ++at) {
    const char c = line.text[at];
    if (c == 31) {
      hyphenLast = true;
      continue;
    }
    if (isBlankByte(c)) {
      if (!out.text.empty()) out.add(" ", 0);
      if (c == ' ') hyphenLast = false;
      continue;
    }
    hyphenLast = c == '-';
    out.add(std::string(1, c), line.spans[at]);
  }
  while (!out.text.empty() && out.text.back() == ' ') {
    out.text.pop_back();
    out.spans.pop_back();
  }
  joins = hyphenLast;
  return out;
}

// The columns of blanks before a line's first character (a TAB to the
// next stop of eight), and the columns from its first to its last.
struct Extent {
  std::size_t leading = 0;
  std::size_t length = 0;
  char last = 0;
};

Extent extentOf(const std::string& text) {
  Extent extent;
  std::size_t column = 0;
  bool started = false;
  for (const char c : text) {
    if (c == 31) continue;
    if (isBlankByte(c)) {
      column = c == '\t' ? (column / 8 + 1) * 8 : column + 1;
      if (!started) extent.leading = column;
      continue;
    }
    started = true;
    ++column;
    extent.length = column - extent.leading;
    extent.last = c;
  }
  return extent;
}

struct Margins {
  std::size_t left = 1;
  std::size_t right = 65;
  bool centring = false;
};

// The heading level a block of this one line makes, or 0.
int headingLevel(const DocumentLine& line, const Margins& margins) {
  const std::string& text = line.text.text;
  const Extent extent = extentOf(text);
  if (extent.length > 72 || extent.last == '.' || text.find('#') != std::string::npos) return 0;
  bool bold = true;
  bool underlined = true;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (isBlankByte(text[at]) || text[at] == 31) continue;
    bold = bold && (line.on[at] & BOLD_ON) != 0;
    underlined = underlined && (line.on[at] & UNDERLINE_ON) != 0;
  }
  const std::size_t width = margins.right >= margins.left ? margins.right - margins.left + 1 : 0;
  const std::size_t doubled = 2 * extent.leading + extent.length;
  const bool centred =
      margins.centring || (extent.leading >= 2 && doubled + 2 >= width && doubled <= width + 2);
  if (bold && underlined) return 1;
  if (bold) return 2;
  if (underlined) return 3;
  return centred ? 4 : 0;  // 4: the third level, by centring alone
}

// The line of a heading: the enhancements that make its level are no span.
ReadLine headingLine(const DocumentLine& line, int level) {
  ReadLine shown = line.text;
  for (std::size_t at = 0; at < shown.spans.size(); ++at) {
    std::uint8_t spans = shown.spans[at] & ~(spans::STRONG | spans::EMPHASIS);
    const std::uint8_t on = line.on[at];
    if ((on & BOLD_ON) != 0 && level != 1 && level != 2) spans |= spans::STRONG;
    if ((on & ITALICS_ON) != 0 || ((on & UNDERLINE_ON) != 0 && level != 1 && level != 3))
      spans |= spans::EMPHASIS;
    shown.spans[at] = spans;
  }
  bool joins = false;
  return content(shown, joins);
}

// The blocks a block of text lines (no empty or dot line among them)
// gives: hard-returned lines of one line each, two or more in a row, as
// lines, unless the block is running text (holds a paragraph of several
// lines); a lone short emphasised or
// centred line as a heading; the rest paragraphs, joined at soft returns,
// broken at hard ones, a new one at an indent after a hard return.
void addBlock(const std::vector<const DocumentLine*>& block, const Margins& margins,
              std::vector<ReadBlock>& blocks) {
  if (block.empty()) return;
  if (block.size() == 1) {
    const int level = headingLevel(*block.front(), margins);
    if (level > 0) {
      ReadBlock& heading = blocks.emplace_back();
      heading.kind = ReadBlock::Kind::Heading;
      heading.level = std::min(level, 3);
      heading.lines.push_back(headingLine(*block.front(), level));
      return;
    }
  }
  std::vector<std::vector<const DocumentLine*>> units(1);
  for (const DocumentLine* line : block) {
    units.back().push_back(line);
    if (!line->soft) units.emplace_back();
  }
  if (units.back().empty()) units.pop_back();
  const auto single = [&](std::size_t at) {
    return units[at].size() == 1 && !units[at].front()->soft;
  };
  bool severalLines = false;
  for (std::size_t at = 0; at < units.size(); ++at) severalLines = severalLines || !single(at);
  const bool running = severalLines;

  bool inParagraph = false;
  bool inLines = false;
  bool softBefore = false;
  bool joins = false;
  for (std::size_t at = 0; at < units.size(); ++at) {
    const bool kept = !running && single(at) &&
                      ((at > 0 && single(at - 1)) || (at + 1 < units.size() && single(at + 1)));
    for (const DocumentLine* line : units[at]) {
      bool lineJoins = false;
      const ReadLine words = content(line->text, lineJoins);
      if (kept) {
        if (!inLines) blocks.emplace_back().kind = ReadBlock::Kind::Lines;
        blocks.back().lines.push_back(words);
        inLines = true;
        inParagraph = false;
        continue;
      }
      const std::size_t leading = extentOf(line->text.text).leading;
      if (!inParagraph || (!softBefore && leading >= 2)) {
        blocks.emplace_back().lines.push_back(words);
      } else if (softBefore) {
        ReadLine& last = blocks.back().lines.back();
        if (!joins) last.add(" ", 0);
        last.add(words.text, 0);
        std::copy(words.spans.begin(), words.spans.end(), last.spans.end() - words.spans.size());
      } else {
        blocks.back().lines.push_back(words);
      }
      inParagraph = true;
      inLines = false;
      softBefore = line->soft;
      joins = line->soft && lineJoins;
    }
  }
}

std::vector<ReadBlock> expectedBlocks(const std::string& bytes, bool stripDots) {
  std::vector<ReadBlock> blocks;
  std::vector<const DocumentLine*> block;
  Margins margins;
  const std::vector<DocumentLine> lines = documentLines(bytes);
  for (const DocumentLine& line : lines) {
    const std::string& text = line.text.text;
    const bool empty = text.find_first_not_of(std::string(" \t\x1f", 3)) == std::string::npos;
    // A spacing line of .ls 2 and more.
    if (empty && line.soft) continue;
    if (!empty && text[0] != '.') {
      block.push_back(&line);
      continue;
    }
    addBlock(block, margins, blocks);
    block.clear();
    if (empty) continue;
    const bool pageBreak = text.size() >= 3 && (text[1] | 0x20) == 'p' && (text[2] | 0x20) == 'a';
    // A kept .pa is a comment as the other dot lines are, and then a page
    // break.
    if (!stripDots) blocks.emplace_back().kind = ReadBlock::Kind::Comment;
    if (pageBreak) blocks.emplace_back().kind = ReadBlock::Kind::PageBreak;
    std::string command;
    for (const char c : text.substr(1)) command += static_cast<char>(std::tolower(c));
    if (command.starts_with("oc")) margins.centring = command.find("off") == std::string::npos;
    if (command.starts_with("lm")) margins.left = std::max(1, std::atoi(command.c_str() + 2));
    if (command.starts_with("rm"))
      margins.right = static_cast<std::size_t>(std::atoi(command.c_str() + 2));
  }
  addBlock(block, margins, blocks);
  return blocks;
}

// ---- Comparing.

// Blanks as one space, none at the ends; the spans over blanks do not
// count, since blanks stand outside the spans next to them.
ReadLine normalised(const ReadLine& line) {
  ReadLine out;
  for (std::size_t at = 0; at < line.text.size(); ++at) {
    std::string c(1, line.text[at]);
    // pandoc's escaped blank is a no-break space (C2 A0).
    if (line.text.compare(at, 2, "\xC2\xA0") == 0) {
      c = " ";
      ++at;
    }
    if (c == " ") {
      if (!out.text.empty() && out.text.back() != ' ') out.add(" ", 0);
      continue;
    }
    // Spans are compared over the letters and digits of words: a
    // punctuation mark at a span's edge may stand outside it.
    const bool alphanumeric = std::isalnum(static_cast<unsigned char>(c[0])) != 0;
    out.add(c, alphanumeric ? line.spans[at] : 0);
  }
  if (!out.text.empty() && out.text.back() == ' ') {
    out.text.pop_back();
    out.spans.pop_back();
  }
  return out;
}

std::string describe(const ReadLine& line) {
  std::string out;
  std::uint8_t over = 0;
  for (std::size_t at = 0; at < line.text.size(); ++at) {
    if (line.spans[at] != over) {
      out += "\x01" + std::to_string(line.spans[at]) + "\x02";
      over = line.spans[at];
    }
    out += line.text[at];
  }
  return out;
}

std::string describe(const std::vector<ReadBlock>& blocks) {
  std::string out;
  for (const ReadBlock& block : blocks) {
    if (block.kind == ReadBlock::Kind::Comment) {
      out += "<comment>\n";
    } else if (block.kind == ReadBlock::Kind::PageBreak) {
      out += "<page break>\n";
    } else {
      if (block.kind == ReadBlock::Kind::Lines) out += "<lines>\n";
      if (block.kind == ReadBlock::Kind::Heading) out += "<h" + std::to_string(block.level) + ">";
      for (const ReadLine& line : block.lines) out += describe(normalised(line)) + " |\n";
    }
    out += "\n";
  }
  return out;
}

std::string withoutSpans(std::string described) {
  std::string out;
  bool inBrace = false;
  for (const char c : described) {
    if (c == '\x01') inBrace = true;
    if (!inBrace) out += c;
    if (c == '\x02') inBrace = false;
  }
  return out;
}

// The words of a reading, comments' included, in order; hyphens left out,
// as a soft hyphen's join leaves one out of the DOS text's line.
std::vector<std::string> wordsOf(const std::vector<ReadBlock>& blocks) {
  std::vector<std::string> words;
  for (const ReadBlock& block : blocks) {
    for (const ReadLine& line : block.lines) {
      std::string text = line.text;
      if (block.kind == ReadBlock::Kind::Comment) {
        text = text.substr(4, text.size() >= 7 ? text.size() - 7 - (text.back() == '\n') : 0);
        // A comment holds no "--": the second dash is the Unicode hyphen.
        for (std::size_t at = text.find("\u2010"); at != std::string::npos;
             at = text.find("\u2010")) {
          text.replace(at, 3, "-");
        }
      }
      std::string word;
      for (std::size_t at = 0; at <= text.size(); ++at) {
        const bool blank = at == text.size() || text[at] == ' ' || text[at] == '\n' ||
                           text.compare(at, 2, "\xC2\xA0") == 0;
        if (!blank) {
          if (text[at] != '-') word += text[at];
          continue;
        }
        if (!word.empty()) words.push_back(word);
        word.clear();
        if (at < text.size() && text[at] == '\xC2') ++at;
      }
    }
  }
  return words;
}

struct DosWord {
  std::string word;
  bool lastOfLine;
};

// The words of `to-dos --unix`: a word that ends its line may be the first
// half of one joined at a (soft) hyphen.
std::vector<DosWord> dosWords(const std::string& document) {
  testing::TemporaryDirectory directory;
  directory.write("in.ws", document);
  const std::string command = testing::shellQuoted(swapdocBinary()) + " to-dos --unix -q -o " +
                              testing::shellQuoted(directory.file("out.txt").string()) + " " +
                              testing::shellQuoted(directory.file("in.ws").string());
  EXPECT_EQ(testing::runShell(command), 0);
  const std::string text = directory.read("out.txt");
  std::vector<DosWord> words;
  std::string word;
  for (std::size_t at = 0; at <= text.size(); ++at) {
    const bool end = at == text.size() || text[at] == '\n';
    if (!end && text[at] != ' ') {
      // A soft hyphen that line finishing leaves in the line is none of
      // the text.
      if (text[at] != '-' && text[at] != 31) word += text[at];
      continue;
    }
    if (!word.empty()) words.push_back({word, end});
    word.clear();
  }
  return words;
}

void expectSameWords(const std::vector<DosWord>& expected, const std::vector<std::string>& read,
                     const std::string& context) {
  std::size_t e = 0;
  std::size_t r = 0;
  while (e < expected.size() && r < read.size()) {
    // Words that end their lines may be halves of one, joined at hyphens.
    std::string joined = expected[e].word;
    std::size_t last = e;
    while (joined != read[r] && expected[last].lastOfLine && last + 1 < expected.size() &&
           read[r].starts_with(joined + expected[last + 1].word)) {
      joined += expected[++last].word;
    }
    if (joined == read[r]) {
      e = last + 1;
      ++r;
    } else {
      ADD_FAILURE() << context << ": word " << r << " is '" << read[r]
                    << "' where the document has '" << expected[e].word << "'";
      return;
    }
  }
  EXPECT_EQ(e, expected.size()) << context << ": words of the document missing at the end";
  EXPECT_EQ(r, read.size()) << context << ": words the document does not have at the end";
}

// cmark knows no superscript, subscript or strikeout: their delimiters and
// the escaped blanks inside them stay as text there.
// The same for blocks, before their blanks are counted.
// cmark knows no line blocks either: their lines, each after its bar, are
// one paragraph there.
std::vector<ReadBlock> cmarkComparable(std::vector<ReadBlock> blocks) {
  for (ReadBlock& block : blocks) {
    if (block.kind == ReadBlock::Kind::Lines) {
      ReadLine joined;
      for (const ReadLine& line : block.lines) {
        if (!joined.text.empty()) joined.add(" ", 0);
        joined.add(line.text, 0);
      }
      block.kind = ReadBlock::Kind::Paragraph;
      block.lines = {joined};
    }
    for (ReadLine& line : block.lines) {
      ReadLine kept;
      for (std::size_t at = 0; at < line.text.size(); ++at) {
        const char c = line.text[at];
        if (c != '^' && c != '~' && c != '\\' && c != '|') {
          kept.add(std::string(1, c), line.spans[at]);
        }
      }
      line = kept;
    }
  }
  return blocks;
}

std::string cmarkComparable(const std::string& text) {
  std::string kept;
  for (const char c : text) {
    if (c != '^' && c != '~' && c != '\\' && c != '|') kept += c;
  }
  return kept;
}

std::vector<std::string> cmarkComparable(const std::vector<std::string>& words) {
  std::vector<std::string> out;
  for (const std::string& word : words) {
    std::string kept = cmarkComparable(word);
    if (!kept.empty()) out.push_back(kept);
  }
  return out;
}

// CommonMark's readers, which know no footnotes or know other extensions,
// find no link, image, raw HTML or attribute either.
void expectNoMarkupElsewhere(const std::string& markdown, const std::string& shown) {
  EXPECT_EQ(testing::markupFaults(testing::readWithCmark(markdown)), std::vector<std::string>{})
      << "cmark, " << shown;
  for (const char* reader : {"commonmark", "commonmark_x"}) {
    EXPECT_EQ(testing::markupFaults(testing::readWithPandoc(markdown, reader)),
              std::vector<std::string>{})
        << "pandoc -f " << reader << ", " << shown;
  }
}

void checkReadBack(const std::string& document, const std::string& context) {
  const std::string markdown = testing::markdownOf(document);
  const std::string shown = context + "\nMarkdown:\n" + markdown;
  const ReadDocument pandoc = testing::readWithPandoc(markdown);
  EXPECT_TRUE(pandoc.faults.empty()) << shown << "\npandoc read: " << pandoc.faults.front();
  EXPECT_EQ(describe(expectedBlocks(document, false)), describe(pandoc.blocks)) << shown;
  expectSameWords(dosWords(document), wordsOf(pandoc.blocks), shown);

  const ReadDocument cmark = testing::readWithCmark(markdown);
  EXPECT_TRUE(cmark.faults.empty()) << shown << "\ncmark read: " << cmark.faults.front();
  EXPECT_EQ(cmarkComparable(wordsOf(pandoc.blocks)), cmarkComparable(wordsOf(cmark.blocks)))
      << shown;
  EXPECT_EQ(withoutSpans(describe(cmarkComparable(expectedBlocks(document, false)))),
            withoutSpans(describe(cmarkComparable(cmark.blocks))))
      << shown;
  expectNoMarkupElsewhere(markdown, shown);
}

void checkDialectReadBack(const std::string& document, const std::string& context);

class MarkdownReadBack : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* reader : {"pandoc", "cmark"}) {
      ASSERT_TRUE(testing::readerInstalled(reader))
          << reader << " is not installed; tools/ensure-deps.sh --test installs it";
    }
  }
};

TEST_F(MarkdownReadBack, EverySampleDocument) {
  if (!std::filesystem::is_directory(SAMPLES)) GTEST_SKIP() << "no samples at " << SAMPLES;
  int documents = 0;
  for (const auto& entry : std::filesystem::directory_iterator(SAMPLES)) {
    if (entry.path().extension() == ".md") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string document((std::istreambuf_iterator<char>(in)), {});
    checkReadBack(document, entry.path().filename().string());
    checkDialectReadBack(document, entry.path().filename().string());
    ++documents;
  }
  EXPECT_GT(documents, 0);
}

// ---- Random documents, made of what a WordStar document holds and of
// what Markdown would take for markup.

constexpr std::array<const char*, 64> WORDS{
    "word",       "Experience:", "RIGHT$(A$,", "2)",      "@home",     "me@home.org", "a*b",
    "2 * 3",      "snake_case",  "_under_",    "`tick`",  "[link](x)", "<tag>",       "&amp;",
    "x^2",        "H~2~O",       "a|b",        "C:\\DOS", "#tag",      "50%",         "$5",
    "5$",         "~home",       "1.5",        "e.g.",    "(a)",       "II.",         "4.",
    "-",          "--",          "+",          "*",       "=",         ">",           ":",
    "a]",         "[b",          "{c}",        "!",       "<!--",      "-->",         "\\",
    "***",        "___",         "#",          "[^1]",    "^[x]",      "a_b_c",       "**",
    "<http://x>", "&#65;",       "|x|",        "i)",      "(@)",       "A.",          "#.",
    "Term",       "%title",      "...",        "\"q\"",   "it's",      "LA-",         "160",
    "end.",
};

constexpr std::array<const char*, 14> LINE_STARTS{
    "4.  Experience:", "- item", "# head", "> quote", "---",    "===",    "(a) x",
    "II. x",           ": def",  "~ def",  "+ plus",  "* star", "1) one", "%title",
};

std::string randomDocument(std::mt19937& random) {
  std::string document;
  const auto pick = [&](std::size_t count) { return static_cast<std::size_t>(random() % count); };
  const int lines = 1 + static_cast<int>(pick(12));
  for (int line = 0; line < lines; ++line) {
    switch (pick(12)) {
      case 0:
        document += ".pa";
        break;
      case 1:
        document += ".he Title \x13x\x13";
        break;
      case 2:
        document += LINE_STARTS[pick(LINE_STARTS.size())];
        break;
      case 3:
        document += "  ";  // an indent
        break;
      case 4:
        document += "\xa0\xa0";  // soft spaces
        break;
      default:
        break;
    }
    const int words = static_cast<int>(pick(9));
    for (int word = 0; word < words; ++word) {
      if (pick(4) == 0) document += "\x02\x04\x13\x14\x16\x18\x19"[pick(7)];
      std::string text = WORDS[pick(WORDS.size())];
      if (pick(5) == 0) text.insert(text.size() / 2, "\x1f");
      // WordStar 3/4 marks a word's last letter with the high bit.
      if (pick(3) == 0 && !text.empty()) text.back() = static_cast<char>(text.back() | 0x80);
      document += text;
      if (pick(4) == 0) document += "\x02\x04\x13\x14\x16\x18\x19"[pick(7)];
      if (word + 1 < words) document += pick(6) == 0 ? "\xa0 " : " ";
    }
    switch (pick(6)) {
      case 0:
        document += "\r\n\r\n";
        break;
      case 1:
      case 2:
        document += "\r\n";
        break;
      case 3:
        document += "\x1f\x8d\n";  // a soft hyphen at a soft return
        break;
      default:
        document += " \x8d\n";
        break;
    }
  }
  return document;
}

// The document's bytes, for a failure's message.
std::string escaped(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127 && byte != '\\') {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      out += hex;
    }
  }
  return out;
}

// The random documents are spread over shards that run side by side:
// each makes every document of the sequence and reads back its own.
constexpr int SHARDS = 8;

class MarkdownReadBackShard : public MarkdownReadBack, public ::testing::WithParamInterface<int> {
 protected:
  bool mine(int round) const { return round % SHARDS == GetParam(); }
};

TEST_P(MarkdownReadBackShard, RandomDocuments) {
  std::mt19937 random(26);
  for (int round = 0; round < 300; ++round) {
    const std::string document = randomDocument(random);
    if (!mine(round)) continue;
    checkReadBack(document, "random document " + std::to_string(round) + ": " + escaped(document));
    if (HasFailure()) break;
  }
}

// GitHub's and CommonMark's dialects have no line blocks: kept lines are
// a paragraph's lines, parted by hard line breaks.
std::vector<ReadBlock> linesAsParagraphs(std::vector<ReadBlock> blocks) {
  for (ReadBlock& block : blocks) {
    if (block.kind == ReadBlock::Kind::Lines) block.kind = ReadBlock::Kind::Paragraph;
  }
  return blocks;
}

struct DialectReader {
  MarkdownDialect dialect;
  const char* name;
  ReadDocument (*read)(const std::string& markdown);
};

// Each dialect read by its own reader, which takes the dialect's span tags
// for spans and must find no other markup.
constexpr std::array<DialectReader, 2> DIALECT_READERS{{
    {MarkdownDialect::Gfm, "pandoc -f gfm",
     [](const std::string& markdown) { return testing::readWithPandoc(markdown, "gfm", true); }},
    {MarkdownDialect::CommonMark, "cmark",
     [](const std::string& markdown) { return testing::readWithCmark(markdown, true); }},
}};

void checkDialectReadBack(const std::string& document, const std::string& context) {
  for (const DialectReader& reader : DIALECT_READERS) {
    MarkdownOptions options;
    options.dialect = reader.dialect;
    const std::string markdown = testing::markdownOf(document, options);
    const std::string shown = context + "\n" + reader.name + " reads:\n" + markdown;
    const ReadDocument read = reader.read(markdown);
    EXPECT_EQ(read.faults, std::vector<std::string>{}) << shown;
    EXPECT_EQ(describe(linesAsParagraphs(expectedBlocks(document, false))), describe(read.blocks))
        << shown;
    expectSameWords(dosWords(document), wordsOf(read.blocks), shown);
  }
}

TEST_P(MarkdownReadBackShard, RandomDocumentsInEachDialect) {
  std::mt19937 random(26);
  for (int round = 0; round < 300; ++round) {
    const std::string document = randomDocument(random);
    if (!mine(round)) continue;
    checkDialectReadBack(document,
                         "random document " + std::to_string(round) + ": " + escaped(document));
    if (HasFailure()) break;
  }
}

// ---- WordStar 5 to 7: random documents of text, font tags, extended
// characters and sequences broken in every way, whose words pandoc reads
// as to-dos gives them, and whose damage both commands report alike.

std::string randomSequence(std::mt19937& random) {
  const auto pick = [&](std::size_t count) { return static_cast<std::size_t>(random() % count); };
  std::string contents(1 + pick(12), 'f');
  contents[0] = '\x01';  // a font tag
  for (char& c : contents) c = pick(3) == 0 ? static_cast<char>(random()) : c;
  // The font tag's type is the first of its contents.
  std::string sequence = testing::sequence(contents[0], contents.substr(1));
  switch (pick(5)) {
    case 0:  // one byte of it damaged
      sequence[pick(sequence.size())] ^= static_cast<char>(1 + pick(255));
      break;
    case 1:  // cut short
      sequence.resize(pick(sequence.size()));
      break;
    default:
      break;
  }
  return sequence;
}

// A note of any kind whose text is what a reader could take for a link,
// or an empty one.
std::string randomNote(std::mt19937& random) {
  const auto pick = [&](std::size_t count) { return static_cast<std::size_t>(random() % count); };
  constexpr std::array<const char*, 8> HOSTILE{
      "javascript:alert(document.cookie)",
      "<http://x>",
      "x \"t\"",
      "(p)",
      "![i](x)",
      "[a]: b",
      "word{onclick=alert(1)}",
      "",
  };
  std::string text = HOSTILE[pick(HOSTILE.size())];
  if (pick(3) == 0)
    text += std::string(pick(2) == 0 ? "\r\n\r\n" : " ") + WORDS[pick(WORDS.size())];
  return testing::sequence(static_cast<char>(3 + pick(4)),
                           std::string("\x01\x00\x01\x00\x00", 5) + text);
}

// `notes` adds notes to the documents `random` makes.
std::string randomWordStar5(std::mt19937& random, std::mt19937& notes) {
  const auto pick = [&](std::size_t count) { return static_cast<std::size_t>(random() % count); };
  std::string document = testing::documentHeader("");
  const int pieces = 1 + static_cast<int>(pick(30));
  for (int piece = 0; piece < pieces; ++piece) {
    switch (pick(6)) {
      case 0:
        document += randomSequence(random);
        break;
      case 1:
        document += "\x1b\x82\x1c";
        if (notes() % 2 == 0) document += randomNote(notes);
        break;
      case 2:
        document += pick(2) == 0 ? "\r\n" : " \x8d\n";
        break;
      default:
        document += WORDS[pick(WORDS.size())];
        document += " caf\x82 ";
        break;
    }
  }
  return document;
}

// The warning the command gives for the document, if any.
std::string warningOf(const std::string& command, const std::string& document) {
  testing::TemporaryDirectory directory;
  directory.write("in.ws", document);
  const std::string line = testing::shellQuoted(swapdocBinary()) + " " + command + " -q -o - " +
                           testing::shellQuoted(directory.file("in.ws").string()) +
                           " > /dev/null 2> " +
                           testing::shellQuoted(directory.file("err").string());
  EXPECT_EQ(testing::runShell(line), 0) << command;
  const std::string warning = directory.read("err");
  const std::size_t name = warning.find("in.ws: ");
  return name == std::string::npos ? warning : warning.substr(name);
}

TEST_P(MarkdownReadBackShard, WordStar5DocumentsAndTheirDamage) {
  std::mt19937 random(257);
  std::mt19937 notes(75);
  for (int round = 0; round < 120 && !HasFailure(); ++round) {
    const std::string document = randomWordStar5(random, notes);
    if (!mine(round)) continue;
    const std::string context = "document " + std::to_string(round) + ": " + escaped(document);
    const std::string markdown = testing::markdownOf(document);
    const ReadDocument pandoc = testing::readWithPandoc(markdown);
    EXPECT_TRUE(pandoc.faults.empty()) << context << "\n" << markdown;
    expectSameWords(dosWords(document), wordsOf(pandoc.blocks), context + "\n" + markdown);
    EXPECT_EQ(warningOf("to-md", document), warningOf("to-dos", document)) << context;
    expectNoMarkupElsewhere(markdown, context + "\n" + markdown);
    // GitHub's footnotes hold the same words; CommonMark's numbered list
    // of notes makes no link either.
    MarkdownOptions gfm;
    gfm.dialect = MarkdownDialect::Gfm;
    const std::string gfmMarkdown = testing::markdownOf(document, gfm);
    const ReadDocument gfmRead = testing::readWithPandoc(gfmMarkdown, "gfm", true);
    EXPECT_EQ(gfmRead.faults, std::vector<std::string>{}) << context << "\n" << gfmMarkdown;
    expectSameWords(dosWords(document), wordsOf(gfmRead.blocks), context + "\n" + gfmMarkdown);
    MarkdownOptions commonMark;
    commonMark.dialect = MarkdownDialect::CommonMark;
    const std::string listed = testing::markdownOf(document, commonMark);
    EXPECT_EQ(testing::markupFaults(testing::readWithCmark(listed, true)),
              std::vector<std::string>{})
        << context << "\n"
        << listed;
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, MarkdownReadBackShard, ::testing::Range(0, SHARDS));

}  // namespace
}  // namespace swapdoc
