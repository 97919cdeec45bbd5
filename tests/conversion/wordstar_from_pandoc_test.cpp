// pandoc's JSON documents to the exact bytes of the WordStar 3/4 document
// to-ws --from writes: each element of the mapping, the edges of filling
// and of spans, characters of every class, and JSON that is refused.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "conversion/from_pandoc/pandoc_json_reader.h"
#include "support/markdown_conversion.h"

namespace swapdoc {
namespace {

using nlohmann::json;
using namespace std::string_literals;

// ---- Building pandoc's elements.

json element(const char* type) {
  return {{"t", type}};
}
json element(const char* type, json content) {
  return {{"t", type}, {"c", std::move(content)}};
}
const json SPACE = element("Space");
const json BREAK = element("LineBreak");
json str(const std::string& text) {
  return element("Str", text);
}
// Words a Space apart.
json words(const std::string& text) {
  json list = json::array();
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    if (!list.empty()) list.push_back(SPACE);
    list.push_back(str(word));
  }
  return list;
}
json joined(std::initializer_list<json> parts) {
  json list = json::array();
  for (const json& part : parts) {
    for (const json& each : part.is_array() ? part : json::array({part})) list.push_back(each);
  }
  return list;
}
json para(json inlines) {
  return element("Para", std::move(inlines));
}
json plain(json inlines) {
  return element("Plain", std::move(inlines));
}
const json NO_ATTRIBUTES = json::array({"", json::array(), json::array()});
json header(int level, json inlines) {
  return element("Header", {level, NO_ATTRIBUTES, std::move(inlines)});
}
json raw(const char* format, const char* text) {
  return element("RawBlock", {format, text});
}
json cell(json blocks) {
  return {NO_ATTRIBUTES, element("AlignDefault"), 1, 1, std::move(blocks)};
}
json row(std::initializer_list<const char*> cells) {
  json list = json::array();
  for (const char* text : cells) list.push_back(cell({plain(words(text))}));
  return {NO_ATTRIBUTES, list};
}
json table(std::initializer_list<const char*> alignments, json head, json body) {
  json columns = json::array();
  for (const char* alignment : alignments) {
    columns.push_back({element(alignment), element("ColWidthDefault")});
  }
  return element("Table", {NO_ATTRIBUTES,
                           {nullptr, json::array()},
                           columns,
                           {NO_ATTRIBUTES, head},
                           json::array({{NO_ATTRIBUTES, 0, json::array(), body}}),
                           {NO_ATTRIBUTES, json::array()}});
}
std::string document(json blocks, json version = {1, 22, 2, 1}) {
  return json{{"pandoc-api-version", version}, {"meta", json::object()}, {"blocks", blocks}}.dump();
}

// ---- Writing.

struct Written {
  std::string bytes;  // up to the end mark
  std::string end;    // the end mark and its filler
  LostInWriting lost;
};

Written written(const std::string& jsonText, WordStarLayout layout = {}) {
  testing::StringSink sink;
  testing::StringSpill notes;
  WordStarDocumentWriter writer(sink, notes, layout);
  std::istringstream in(jsonText);
  readPandocJson(in, writer);
  writer.finish();
  const std::size_t end = sink.text().rfind('\x1a');
  return {sink.text().substr(0, end), end == std::string::npos ? "" : sink.text().substr(end),
          writer.lost()};
}

struct Case {
  const char* what;
  json blocks;
  std::string bytes;
  int margin = WordStarLayout::DEFAULT_MARGIN;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.what;
}

const std::string S = " \x8d\n";  // a soft return, its blank before it
const std::string H = "\r\n";
const std::string B = "\x02", Y = "\x19", U = "\x13", X = "\x18", T = "\x14", V = "\x16";

const Case CASES[] = {
    {"an empty document", json::array(), ""},
    {"a paragraph", {para(words("One two."))}, "One two." + H},
    {"two paragraphs, an empty line between",
     {para(words("One.")), para(words("Two."))},
     "One." + H + H + "Two." + H},
    {"filled at the margin, full lines ending in a blank and a soft return",
     {para(words("one two three four five six seven eight"))},
     ".rm 20" + H + "one two three four" + S + "five six seven eight" + H,
     20},
    {"a word wider than the margin on a line of its own",
     {para(words("a verylongwordindeed b"))},
     ".rm 10" + H + "a" + S + "verylongwordindeed" + S + "b" + H,
     10},
    {"print codes take no column",
     {para(joined({element("Strong", words("aaaa")), SPACE, str("bbbbb")}))},
     ".rm 10" + H + B + "aaaa" + B + " bbbbb" + H,
     10},
    {"a span across a filled line end stays open over it",
     {para({element("Strong", words("aaa bbb ccc"))})},
     ".rm 10" + H + B + "aaa bbb" + S + "ccc" + B + H,
     10},
    {"a span across a hard line break closes and opens again",
     {para({element("Strong", {str("a"), BREAK, str("b")})})},
     B + "a" + B + H + B + "b" + B + H},
    {"a hard line break inside a paragraph",
     {para(joined({words("one"), BREAK, words("two")}))},
     "one" + H + "two" + H},
    {"every look",
     {para(joined({element("Strong", words("b")), SPACE, element("Emph", words("i")), SPACE,
                   element("Underline", words("u")), SPACE, element("Strikeout", words("x")), SPACE,
                   element("Superscript", words("t")), SPACE, element("Subscript", words("v"))}))},
     B + "b" + B + " " + Y + "i" + Y + " " + U + "u" + U + " " + X + "x" + X + " " + T + "t" + T +
         " " + V + "v" + V + H},
    {"nested spans open outer first and close inner first",
     {para({element("Underline", {element("Strong", words("both")), SPACE, str("u")})})},
     U + B + "both" + B + " u" + U + H},
    {"a span nested in the same look is one span",
     {para({element("Strong", {str("a"), element("Strong", words("b")), str("c")})})},
     B + "abc" + B + H},
    {"a span inside a word",
     {para({str("a"), element("Strong", words("b")), str("c")})},
     "a" + B + "b" + B + "c" + H},
    {"blanks at a span's edge stay outside it",
     {para({element("Strong", {str("a"), SPACE}), str("b")})},
     B + "a" + B + " b" + H},
    {"an underline span as pandoc's Markdown reads it",
     {para({element("Span", {{"", {"underline"}, json::array()}, words("u")})})},
     U + "u" + U + H},
    {"a heading of level 1, 2, 3 and deeper by the ranks of its looks",
     {header(1, words("One")), header(2, words("Two")), header(3, words("Three")),
      header(5, words("Five"))},
     B + U + "One" + U + B + H + H + B + "Two" + B + H + H + U + "Three" + U + H + H + U + "Five" +
         U + H},
    {"a document of one heading", {header(2, words("Alone"))}, B + "Alone" + B + H},
    {"a long heading is one line, not filled",
     {header(2, words("a b c d e f"))},
     ".rm 10" + H + B + "a b c d e f" + B + H,
     10},
    {"a line block's lines as they are",
     {element("LineBlock", {words("one line"), {str("\u00a0\u00a0indented")}})},
     "one line" + H + "  indented" + H},
    {"a code block's lines, blanks kept, a TAB to the next stop",
     {element("CodeBlock", {NO_ATTRIBUTES, "a  b\n\tc\n\nd"})},
     "a  b" + H + "        c" + H + H + "d" + H},
    {"a tight list",
     {element("BulletList", {{plain(words("one"))}, {plain(words("two"))}})},
     "- one" + H + "- two" + H},
    {"a list item filled to its text's column",
     {para(words("Before:")),
      element("BulletList", {{plain(words("one two three four"))}, {plain(words("five"))}})},
     ".rm 12" + H + "Before:" + H + H + "- one two" + S + "  three four" + H + "- five" + H,
     12},
    {"a loose numbered list from 3 with its delimiter",
     {element("OrderedList", {{3, element("Decimal"), element("OneParen")},
                              {{para(words("a"))}, {para(words("b"))}}})},
     "3) a" + H + H + "4) b" + H},
    {"a nested list",
     {element("BulletList",
              {{plain(words("out")), element("BulletList", {{plain(words("in"))}})}})},
     "- out" + H + "  - in" + H},
    {"a block quote 5 columns in",
     {element("BlockQuote", {para(words("aaa bbb ccc"))})},
     ".rm 14" + H + "     aaa bbb" + S + "     ccc" + H,
     14},
    {"a table's rows aligned",
     {table({"AlignRight", "AlignDefault"}, {row({"A", "Bee"})},
            {row({"1", "two"}), row({"333", "x"})})},
     "  A  Bee" + H + "  1  two" + H + "333  x" + H},
    {"a footnote's number and its text after the document",
     {para({str("Text"), element("Note", {para(words("The note."))})}), para(words("More."))},
     "Text" + T + "1" + T + H + H + "More." + H + H + "Notes" + H + H + "1. The note." + H},
    {"a note in a list's first item leaves the list apart from the text before",
     {para(words("Before.")),
      element("BulletList", {{plain({str("one"), element("Note", {para(words("N."))})})},
                             {plain(words("two"))}})},
     "Before." + H + H + "- one" + T + "1" + T + H + "- two" + H + H + "Notes" + H + H + "1. N." +
         H},
    {"links and images as their text",
     {para(joined({element("Link", {NO_ATTRIBUTES, words("the site"), {"http://x.org", ""}}), SPACE,
                   element("Link", {NO_ATTRIBUTES, words("http://x.org"), {"http://x.org", ""}}),
                   SPACE, element("Image", {NO_ATTRIBUTES, words("a cat"), {"cat.png", ""}})}))},
     "the site (http://x.org) http://x.org a cat" + H},
    {"a page break and dot lines, no empty line around them",
     {para(words("a")), raw("openxml", "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>"),
      raw("html", "<!-- .he Title -\u2010x -->"), para(words("b"))},
     "a" + H + ".pa" + H + ".he Title --x" + H + "b" + H},
    {"a page break spelt for several formats, or by a division, is one .pa",
     {raw("openxml", "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>"), raw("latex", "\\newpage"),
      element("Div", {{"", {"pagebreak"}, json::array()}, json::array()}), para(words("b")),
      raw("latex", "\\clearpage"), raw("html", "<!-- .he x -->"), raw("tex", "\\newpage")},
     ".pa" + H + "b" + H + ".pa" + H + ".he x" + H + ".pa" + H},
    {"a thematic break centred", {element("HorizontalRule")}, std::string(30, ' ') + "* * *" + H},
    {"the rule after a commented .pa is that page break's",
     {para(words("a")), raw("html", "<!-- .PA -->"), element("HorizontalRule"),
      element("HorizontalRule"), para(words("b"))},
     "a" + H + ".PA" + H + std::string(30, ' ') + "* * *" + H + H + "b" + H},
    {"quotes as typed",
     {para({element("Quoted", {element("DoubleQuote"), words("q")})})},
     "\"q\"" + H},
    {"characters: ASCII, code page 437, typography, nearest ASCII and none",
     {para({str("a\u00e9\u00a0\u2014\u2026\u015b\u2603\u0002\u00ad\u200bz\tq")})},
     "a\x1b\x82\x1c ---...s??z q" + H},
};

class PandocMapping : public ::testing::TestWithParam<Case> {};
TEST_P(PandocMapping, GivesExactWordStarBytes) {
  const Case& c = GetParam();
  EXPECT_EQ(written(document(c.blocks), WordStarLayout{c.margin, false}).bytes, c.bytes);
}
INSTANTIATE_TEST_SUITE_P(Elements, PandocMapping, ::testing::ValuesIn(CASES));

TEST(WordStarFromPandoc, EndsWithTheEndMarkAndZerosToAWholeRecord) {
  for (const std::size_t length : {0, 1, 125, 126, 127, 128, 300}) {
    const std::string text(length, 'x');
    const Written out = written(document(length == 0 ? json::array() : json{plain({str(text)})}));
    const std::size_t whole = out.bytes.size() + out.end.size();
    EXPECT_EQ(whole % 128, 0u) << length;
    EXPECT_GE(out.end.size(), 1u) << length;
    EXPECT_EQ(out.end, "\x1a" + std::string(out.end.size() - 1, '\0')) << length;
  }
}

TEST(WordStarFromPandoc, EmphasisAsUnderlineWhenAsked) {
  const std::string text = document({para({element("Emph", words("e"))})});
  EXPECT_EQ(written(text, {65, true}).bytes, U + "e" + U + H);
}

TEST(WordStarFromPandoc, CountsWhatItCannotHold) {
  const json inlines = joined({words("a"), element("Math", {element("InlineMath"), "x^2"}),
                               element("RawInline", {"tex", "\\x"}),
                               element("Cite", {json::array(), words("Doe")})});
  const Written out =
      written(document({para(inlines), raw("html", "<div>"), raw("html", "<!-- no dot -->"),
                        para({str("\u015b\u2603\u2014")})}));
  EXPECT_EQ(out.bytes, "ax^2Doe" + H + H + "s?---" + H);
  EXPECT_EQ(out.lost.elements, 5u);
  EXPECT_EQ(out.lost.characters, 2u);
}

TEST(WordStarFromPandoc, QuotesNestedDeepAreWrittenEachFiveIn) {
  json nested = para(words("deep"));
  for (int level = 0; level < 150; ++level) nested = element("BlockQuote", {nested});
  EXPECT_EQ(written(document({nested})).bytes, std::string(750, ' ') + "deep" + H);
}

TEST(WordStarFromPandoc, BlocksBeforeTheVersionAndMetadataAreRead) {
  const std::string text = R"({"blocks":[{"t":"Para","c":[{"t":"Str","c":"late"}]}],)"
                           R"("meta":{"title":{"t":"MetaInlines","c":[]}},)"
                           R"("pandoc-api-version":[1,23]})";
  EXPECT_EQ(written(text).bytes, "late" + H);
}

// A paragraph is read in time that grows with its length alone: a parser
// that looks over a paragraph's elements again at each one's end takes
// minutes over this one, written here in a fraction of a second.
TEST(WordStarFromPandoc, AParagraphOfManyWordsIsReadInOnePass) {
  constexpr int LINES = 15000;
  constexpr int WORDS_A_LINE = 13;  // 13 words of 4 letters fill 64 of 65 columns
  std::string text = R"({"pandoc-api-version":[1,23],"meta":{},"blocks":[{"t":"Para","c":[)";
  std::string line;
  for (int word = 0; word < WORDS_A_LINE; ++word)
    line += (word > 0 ? " " : "") + std::string("word");
  std::string expected;
  for (int at = 0; at < LINES; ++at) {
    for (int word = 0; word < WORDS_A_LINE; ++word) {
      text +=
          at + word > 0 ? R"(,{"t":"Space"},{"t":"Str","c":"word"})" : R"({"t":"Str","c":"word"})";
    }
    expected += line + (at + 1 < LINES ? S : H);
  }
  text += "]}]}";
  EXPECT_EQ(written(text).bytes, expected);
}

TEST(WordStarFromPandoc, RefusesWhatIsNotPandocsJsonByName) {
  const struct {
    std::string text;
    std::string words;
  } refused[] = {
      {"{\"blocks\":[", "not a pandoc JSON document: not JSON at byte 12"},
      {"", "not a pandoc JSON document: not JSON at byte 1"},
      {document(json::array(), {1, 17, 5}),
       "pandoc JSON of API version 1.17.5 is not understood (swapdoc reads 1.21 to 1.23)"},
      {document(json::array(), {2, 0}),
       "pandoc JSON of API version 2.0 is not understood (swapdoc reads 1.21 to 1.23)"},
      {R"([{"unMeta":{}},[]])",
       "pandoc JSON of an API version before 1.18 is not understood (swapdoc reads 1.21 to 1.23)"},
      {R"({"blocks":[]})", "not a pandoc JSON document: no pandoc-api-version"},
      {R"({"pandoc-api-version":[1,22]})", "not a pandoc JSON document: no blocks"},
      {R"({"pandoc-api-version":[1,22],"blocks":[)" + std::string(100000, '[') +
           std::string(100000, ']') + "]}",
       "not a pandoc JSON document: nested more than 400 deep"},
      {document({element("Para", 5)}),
       "not a pandoc JSON document: an element of an unexpected shape (cannot use at() with "
       "number)"},
  };
  for (const auto& each : refused) {
    try {
      written(each.text);
      ADD_FAILURE() << "taken: " << each.text;
    } catch (const DocumentError& error) {
      EXPECT_EQ(std::string(error.what()), each.words) << each.text;
    }
  }
}

}  // namespace
}  // namespace swapdoc
