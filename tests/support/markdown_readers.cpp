#include "support/markdown_readers.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/fake_host.h"
#include "support/json_value.h"
#include "support/shell.h"

namespace swapdoc::testing {

namespace {

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The reader's output for `markdown`, or a fault when it fails.
std::string runReader(const std::string& command, const std::string& markdown) {
  TemporaryDirectory directory;
  directory.write("in.md", markdown);
  const std::string in = directory.file("in.md").string();
  const std::string out = directory.file("out").string();
  const int status =
      runShell(command + " " + shellQuoted(in) + " > " + shellQuoted(out) + " 2>/dev/null");
  if (status != 0)
    throw std::runtime_error(command + " failed with status " + std::to_string(status));
  return readFile(out);
}

// pandoc's GitHub reader keeps the blank after a note's label in front.
bool isComment(const std::string& html) {
  const std::size_t start = html.find_first_not_of(' ');
  return start != std::string::npos && html.compare(start, 4, "<!--") == 0;
}

// The raw HTML tags GitHub's and CommonMark's dialects write for spans
// they have no delimiters for: the span a tag opens or closes, or 0.
struct TagSpan {
  std::uint8_t span = 0;
  bool opens = false;
};
TagSpan tagSpan(const std::string& html) {
  const std::pair<const char*, std::uint8_t> tags[] = {{"sup", spans::SUPERSCRIPT},
                                                       {"sub", spans::SUBSCRIPT},
                                                       {"ins", spans::UNDERLINE},
                                                       {"del", spans::STRIKEOUT}};
  for (const auto& [name, span] : tags) {
    if (html == "<" + std::string(name) + ">") return {span, true};
    if (html == "</" + std::string(name) + ">") return {span, false};
  }
  return {};
}

// Adds or takes away the span a tag stands for; whether it was one.
bool applyTag(const std::string& html, bool tagsAllowed, std::uint8_t& tags) {
  const TagSpan tag = tagsAllowed ? tagSpan(html) : TagSpan{};
  if (tag.span == 0) return false;
  tags = tag.opens ? static_cast<std::uint8_t>(tags | tag.span)
                   : static_cast<std::uint8_t>(tags & ~tag.span);
  return true;
}

// pandoc's tree, walked into blocks of lines.
class PandocWalk {
 public:
  PandocWalk(ReadDocument& document, bool tags) : document_(document), tagsAllowed_(tags) {}

  std::vector<ReadBlock> blocks(const JsonValue& list) {
    std::vector<ReadBlock> blocks;
    for (const JsonValue& block : list.array) {
      const std::string& type = block["t"].string;
      if (type == "Para" || type == "Plain") {
        ReadBlock paragraph;
        paragraph.lines.emplace_back();
        for (const JsonValue& item : block["c"].array) inlineItem(item, 0, paragraph);
        blocks.push_back(std::move(paragraph));
      } else if (type == "RawBlock" && block["c"].array.size() == 2 &&
                 block["c"].array[0].string == "html" && isComment(block["c"].array[1].string)) {
        ReadBlock comment;
        comment.kind = ReadBlock::Kind::Comment;
        comment.lines.emplace_back().add(block["c"].array[1].string, 0);
        blocks.push_back(std::move(comment));
      } else if (type == "LineBlock") {
        ReadBlock lines;
        lines.kind = ReadBlock::Kind::Lines;
        for (const JsonValue& line : block["c"].array) {
          lines.lines.emplace_back();
          for (const JsonValue& item : line.array) inlineItem(item, 0, lines);
        }
        blocks.push_back(std::move(lines));
      } else if (type == "Header" && block["c"].array.size() == 3) {
        ReadBlock heading;
        heading.kind = ReadBlock::Kind::Heading;
        heading.level = static_cast<int>(block["c"].array[0].number);
        heading.lines.emplace_back();
        for (const JsonValue& item : block["c"].array[2].array) inlineItem(item, 0, heading);
        blocks.push_back(std::move(heading));
      } else if (type == "HorizontalRule") {
        ReadBlock pageBreak;
        pageBreak.kind = ReadBlock::Kind::PageBreak;
        blocks.push_back(std::move(pageBreak));
      } else {
        document_.faults.push_back("a block " + type);
      }
    }
    return blocks;
  }

 private:
  void inlineItem(const JsonValue& item, std::uint8_t over, ReadBlock& paragraph) {
    const std::string& type = item["t"].string;
    const JsonValue& contents = item["c"];
    ReadLine& line = paragraph.lines.back();
    if (type == "Str") {
      line.add(contents.string, over | tags_);
    } else if (type == "Space" || type == "SoftBreak") {
      line.add(" ", over | tags_);
    } else if (type == "LineBreak") {
      paragraph.lines.emplace_back();
    } else if (type == "Strong" || type == "Emph" || type == "Strikeout" || type == "Superscript" ||
               type == "Subscript" || type == "Underline") {
      const std::uint8_t span = type == "Strong"        ? spans::STRONG
                                : type == "Emph"        ? spans::EMPHASIS
                                : type == "Strikeout"   ? spans::STRIKEOUT
                                : type == "Superscript" ? spans::SUPERSCRIPT
                                : type == "Subscript"   ? spans::SUBSCRIPT
                                                        : spans::UNDERLINE;
      for (const JsonValue& inner : contents.array) inlineItem(inner, over | span, paragraph);
    } else if (type == "Span" && contents.array.size() == 2 &&
               contents.array[0].array.size() == 3 &&
               contents.array[0].array[1].array.size() == 1 &&
               contents.array[0].array[1].array[0].string == "underline") {
      for (const JsonValue& inner : contents.array[1].array) {
        inlineItem(inner, over | spans::UNDERLINE, paragraph);
      }
    } else if (type == "RawInline" && contents.array.size() == 2 &&
               contents.array[0].string == "html" && isComment(contents.array[1].string)) {
      // A comment shows nothing.
    } else if (type == "RawInline" && contents.array.size() == 2 &&
               contents.array[0].string == "html" &&
               applyTag(contents.array[1].string, tagsAllowed_, tags_)) {
      // A span's tag.
    } else if (type == "Note") {
      document_.notes.push_back(blocks(contents));
    } else {
      document_.faults.push_back("an inline " + type);
    }
  }

  ReadDocument& document_;
  bool tagsAllowed_;
  std::uint8_t tags_ = 0;
};

// cmark's XML, one element a line as cmark writes it.
class CmarkWalk {
 public:
  CmarkWalk(ReadDocument& document, bool tags) : document_(document), tagsAllowed_(tags) {}

  void walk(const std::string& xml) {
    std::istringstream lines(xml);
    std::string line;
    while (std::getline(lines, line)) {
      // An element whose text holds line ends goes on to its closing tag.
      const std::size_t open = line.find('<');
      const std::size_t nameEnd = line.find_first_of(" />", open + 2);
      if (open != std::string::npos && line.find(" xml:space") != std::string::npos) {
        const std::string closing = "</" + line.substr(open + 1, nameEnd - open - 1) + ">";
        std::string more;
        while (line.find(closing) == std::string::npos && std::getline(lines, more)) {
          line += "\n" + more;
        }
      }
      element(line);
    }
  }

 private:
  static std::string decoded(std::string text) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities) {
      for (std::size_t at = text.find(entity); at != std::string::npos;
           at = text.find(entity, at + 1)) {
        text.replace(at, std::string_view(entity).size(), character);
      }
    }
    return text;
  }
  static std::string contentOf(const std::string& line) {
    const std::size_t start = line.find('>');
    const std::size_t end = line.rfind("</");
    if (start == std::string::npos || end == std::string::npos || end < start) return "";
    return decoded(line.substr(start + 1, end - start - 1));
  }

  void element(const std::string& line) {
    const std::size_t open = line.find('<');
    if (open == std::string::npos) return;
    const std::size_t nameEnd = line.find_first_of(" />", open + 2);
    const std::string name = line.substr(open + 1, nameEnd - open - 1);
    if (name == "?xml" || name == "!DOCTYPE" || name == "document" || name == "/document") return;
    if (name == "paragraph") {
      document_.blocks.emplace_back().lines.emplace_back();
    } else if (name == "heading") {
      ReadBlock& heading = document_.blocks.emplace_back();
      heading.kind = ReadBlock::Kind::Heading;
      const std::size_t level = line.find("level=\"");
      heading.level = level == std::string::npos ? 0 : line[level + 7] - '0';
      heading.lines.emplace_back();
    } else if (name == "emph" || name == "strong") {
      over_ |= name == "emph" ? spans::EMPHASIS : spans::STRONG;
    } else if (name == "/emph" || name == "/strong") {
      over_ &= static_cast<std::uint8_t>(~(name == "/emph" ? spans::EMPHASIS : spans::STRONG));
    } else if (name == "text") {
      if (!document_.blocks.empty())
        document_.blocks.back().lines.back().add(contentOf(line), over_);
    } else if (name == "softbreak") {
      if (!document_.blocks.empty()) document_.blocks.back().lines.back().add(" ", over_);
    } else if (name == "linebreak") {
      if (!document_.blocks.empty()) document_.blocks.back().lines.emplace_back();
    } else if (name == "html_inline") {
      if (applyTag(contentOf(line), tagsAllowed_, over_)) return;
      if (!isComment(contentOf(line))) document_.faults.push_back("inline HTML " + line);
    } else if (name == "html_block") {
      ReadBlock& comment = document_.blocks.emplace_back();
      comment.kind = ReadBlock::Kind::Comment;
      comment.lines.emplace_back().add(contentOf(line), 0);
      if (!isComment(contentOf(line))) document_.faults.push_back("an HTML block " + line);
    } else if (name == "thematic_break") {
      document_.blocks.emplace_back().kind = ReadBlock::Kind::PageBreak;
    } else if (name != "/paragraph" && name != "/heading" && name != "/text" &&
               name != "/html_block" && name != "/html_inline") {
      document_.faults.push_back("an element " + name);
    }
  }

  ReadDocument& document_;
  bool tagsAllowed_;
  std::uint8_t over_ = 0;
};

}  // namespace

ReadDocument readWithPandoc(const std::string& markdown) {
  ReadDocument document;
  const JsonValue tree = parseJson(runReader("pandoc -f markdown-smart -t json", markdown));
  document.blocks = PandocWalk(document, false).blocks(tree["blocks"]);
  return document;
}

ReadDocument readWithPandoc(const std::string& markdown, const std::string& reader, bool spanTags) {
  ReadDocument document;
  const JsonValue tree = parseJson(runReader("pandoc -f " + reader + " -t json", markdown));
  document.blocks = PandocWalk(document, spanTags).blocks(tree["blocks"]);
  return document;
}

std::vector<std::string> markupFaults(const ReadDocument& document) {
  std::vector<std::string> found;
  for (const std::string& fault : document.faults) {
    for (const char* kind :
         {"Link", "Image", "Raw", "HTML", "Span", "Div", "Cite", "link", "image", "element html"}) {
      if (fault.find(kind) != std::string::npos) {
        found.push_back(fault);
        break;
      }
    }
  }
  return found;
}

ReadDocument readWithCmark(const std::string& markdown, bool spanTags) {
  ReadDocument document;
  CmarkWalk(document, spanTags).walk(runReader("cmark -t xml", markdown));
  return document;
}

bool readerInstalled(const std::string& program) {
  return runShell("command -v " + program + " >/dev/null 2>&1") == 0;
}

}  // namespace swapdoc::testing
