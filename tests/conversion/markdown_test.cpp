// A WordStar document to the exact Markdown of to-md: each row of the
// mapping, the edges of spans and lines, the characters Markdown would
// read as markup, WordStar 5 to 7's notes and characters, and the
// documents other converters misread.

#include <gtest/gtest.h>

#include <string>

#include "support/markdown_conversion.h"
#include "support/wordstar5_bytes.h"

namespace swapdoc {
namespace {

using testing::markdownOf;
using testing::sequence;
using testing::wordStar5Document;
using namespace std::string_literals;

// One row of a table, filled by position: what it shows, the bytes fed in, the Markdown expected.
// The comparison is of whole strings, so the final line end counts too, and an empty document must
// give an empty string, not a lone line end.
struct Case {
  // A bare pointer, not a copy. The rows are held until their tests run, so it must point at
  // something that lives as long, as a string literal does.
  const char* what;
  // Raw WordStar bytes. Two traps when adding a row: a plain literal stops at its first zero byte,
  // so such a row needs the s suffix or an explicit length; and a hex escape swallows every hex
  // digit after it, which is why "\x02" and "bold" stand apart. Written as one literal, \x02b
  // would be the single byte 2Bh, a plus sign, followed by "old".
  std::string document;
  std::string markdown;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing row would be shown as a dump of the struct's bytes instead of its
// description.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.what;
}

// The tables of lines and spans are read without headings, which a short
// emphasised block would otherwise be; the headings have a table of their
// own.
MarkdownOptions withoutHeadings() {
  MarkdownOptions options;
  // Headings are on by default: the heading tests pass a plain MarkdownOptions{} and expect "##
  // Title One" for a bold line.
  options.headings = false;
  return options;
}

// The same Markdown whatever the blocks the document comes in.
void expectMarkdown(const Case& c, MarkdownOptions options = withoutHeadings()) {
  // Blocks of one byte cut between the two bytes of each line end and inside each 1Dh sequence, so
  // whatever the reader and writer remember must survive from one block to the next. Blocks of
  // three make the cuts fall at other places, and 4096 takes the short rows whole. A row that
  // fails at 1 or 3 but passes at 4096 points at state lost between blocks.
  for (const std::size_t block : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
    // EXPECT rather than ASSERT, so a failure at one block size does not hide the results at the
    // others.
    EXPECT_EQ(markdownOf(c.document, options, block), c.markdown)
        << c.what << ", in blocks of " << block;
  }
}

// Holds no state of its own; it lets several tables share one test body. Each table's first
// argument becomes the prefix of its tests' names, as in Lines/Mapping.GivesExactMarkdown/0, so it
// must differ from table to table. The number is the row's place, and a row put in the middle
// renumbers those after it.
class Mapping : public ::testing::TestWithParam<Case> {};
TEST_P(Mapping, GivesExactMarkdown) {
  expectMarkdown(GetParam());
}

// 8Dh 0Ah is a soft return, made by word wrap, and 0Dh 0Ah a hard one, typed. A block with a soft
// return in it is running text, where a hard return gives a backslash and a line end; a block of
// hard-returned lines alone gets "| " before each line. A line holding nothing but a soft return
// is line spacing and ends no paragraph, while an empty hard-returned line does. A bare LF counts
// as a hard return if the document has soft returns and no CR LF. High bits are masked off: E5h
// becomes 65h, "e".
INSTANTIATE_TEST_SUITE_P(
    Lines, Mapping,
    ::testing::Values(
        Case{"soft returns join lines with a space", "one \x8d\ntwo \x8d\nthree\r\n",
             "one two three\n"},
        Case{"a soft hyphen at a soft line end joins the word", "exam\x1f\x8d\nple\r\n",
             "example\n"},
        Case{"a soft hyphen elsewhere is dropped",
             "ex\x1f"
             "ample and\x1f\r\n",
             "example and\n"},
        Case{"a word broken at its own hyphen stays whole",
             "LA-\x8d\n"
             "160\r\n",
             "LA-160\n"},
        Case{"blanks and soft spaces after a soft return are an indent",
             "Point one \x8d\n\xa0\xa0\xa0goes on \x8d\n   and on.\r\n",
             "Point one goes on and on.\n"},
        Case{"a hard return before an empty line ends the paragraph", "a\r\n\r\n\r\nb\r\n",
             "a\n\nb\n"},
        Case{"the last line ends its paragraph without a line end", "last", "last\n"},
        Case{"a hard-returned line between running text is a hard line break",
             "Dear \x8d\nSir,\r\nThanks\r\nfor \x8d\nit\r\n", "Dear Sir,\\\nThanks\\\nfor it\n"},
        Case{"hard-returned lines are kept as lines", "Name\r\nStreet 1\r\nTown\r\n",
             "| Name\n| Street 1\n| Town\n"},
        Case{"running text with first-line indents is paragraphs",
             "First \x8d\nline.\r\n    Second \x8d\nline.\r\n\tThird.\r\n",
             "First line.\n\nSecond line.\n\nThird.\n"},
        Case{"one blank is no indent, and goes", "a \x8d\nb\r\n c\r\n", "a b\\\nc\n"},
        Case{"blanks at a line's end go, inner ones stay", "a  b   \r\n", "a  b\n"},
        Case{"a line of blanks ends the paragraph", "a \x8d\n   \r\nb\r\n", "a\n\nb\n"},
        Case{"double spacing keeps the paragraphs the author typed",
             ".ls 2\r\none \x8d\n\x8d\ntwo \x8d\n\x8d\nthree\r\n\x8d\n\r\n\x8d\nnext\r\n",
             "<!-- .ls 2 -->\n\none two three\n\nnext\n"},
        Case{"triple spacing likewise", "a \x8d\n\x8d\n  \x8d\nb\r\n", "a b\n"},
        Case{"a hyphen joins across spacing lines", "the re-\x8d\n\x8d\nestablishment\r\n",
             "the re-establishment\n"},
        Case{"kept lines across a spacing line", "Name\r\n\x8d\nTown\r\n", "| Name\n| Town\n"},
        Case{"hard returns that lost their CRs, with soft returns kept",
             ".rm 70\n.mb6\nPollution and Sedimentation\n\nThe text is "
             "\x8d\nsupported.\nFollowing\n",
             "<!-- .rm 70 -->\n\n<!-- .mb6 -->\n\nPollution and Sedimentation\n\nThe text is "
             "supported.\\\nFollowing\n"},
        Case{"a bare LF is nothing where a CR LF is anywhere", "a\nb\r\nc \x8d\nd\r\n",
             "ab\\\nc d\n"},
        Case{"a bare LF is nothing without soft returns", "a\nb", "ab\n"},
        Case{"soft spaces are spaces",
             "a\xa0"
             "b\r\n",
             "a b\n"},
        Case{"other control bytes are dropped",
             "a\x01\x05\x08\x7f"
             "b\r\n",
             "ab\n"},
        Case{"an empty document", "", ""},
        Case{"the end mark ends the text", "text\r\n\x1a\x1a more", "text\n"},
        Case{"high bits of WordStar 3/4 go", "Th\xe5 en\xe4\r\n", "The end\n"}));

// Each print code is a toggle: the same byte opens and closes its span. Markdown spans must nest,
// so in the row of the wrong order the second 13h closes strong and emphasis together and strong
// opens again for "c", with the blank moved out in front of its stars, since stars next to a blank
// would not open. Bold and double strike both map to strong, so one inside or beside the other
// gives one pair of stars. The empty comments in the last row keep runs of tildes apart that would
// otherwise merge into one delimiter.
INSTANTIATE_TEST_SUITE_P(
    Enhancements, Mapping,
    ::testing::Values(
        Case{"bold and double strike are strong",
             "\x02"
             "bold\x02 and \x04"
             "double\x04\r\n",
             "**bold** and **double**\n"},
        Case{"spans side by side are one",
             "\x02"
             "bold\x02 \x04"
             "double\x04\r\n",
             "**bold double**\n"},
        Case{"bold inside double strike",
             "\x04"
             "a \x02"
             "b\x02 c\x04\r\n",
             "**a b c**\n"},
        Case{"underline and italics are emphasis", "\x13under\x13 or \x19ital\x19\r\n",
             "*under* or *ital*\n"},
        Case{"strikeout", "\x18gone\x18\r\n", "~~gone~~\n"},
        Case{"superscript and subscript",
             "x\x14"
             "2\x14 H\x16"
             "2\x16O\r\n",
             "x^2^ H~2~O\n"},
        Case{"blanks inside a superscript are escaped", "\x14two words\x14\r\n", "^two\\ words^\n"},
        Case{"blanks at a span's edges stand outside it", "a\x02 bold \x02x\r\n", "a **bold** x\n"},
        Case{"a span over a soft return", "\x02one \x8d\ntwo\x02\r\n", "**one two**\n"},
        Case{"a span over a paragraph end is closed and opened again", "\x02one\r\n\r\ntwo\x02\r\n",
             "**one**\n\n**two**\n"},
        Case{"a span over a hard line break", "\x13one\r\ntwo\x13\r\n", "| *one*\n| *two*\n"},
        Case{"a span still open at the end is closed", "\x02open", "**open**\n"},
        Case{"bold inside underline",
             "\x13"
             "a \x02"
             "b\x02 c\x13\r\n",
             "*a **b** c*\n"},
        Case{"spans closed in the wrong order",
             "\x13"
             "a \x02"
             "b\x13 c\x02\r\n",
             "*a **b*** **c**\n"},
        Case{"an empty span leaves nothing", "a\x02\x02 b\x13 \x13\r\n", "a b\n"},
        Case{"stars open after punctuation that follows a letter",
             "foo\x02(bar)\x02"
             "baz\r\n",
             "foo(**bar**)baz\n"},
        Case{"a strikeout opens outside a subscript",
             "\x16"
             "a\x18"
             "b\x18\x16\r\n",
             "~a~<!-- -->~~<!-- -->~b~<!-- -->~~\n"}));

// A dot line needs its period in the first column. It stands as a block of its own, so it ends an
// open paragraph, and a print code opened in it does not reach the next line: "plain" after the
// .he row has no emphasis. Two dashes could end an HTML comment early, so the second of a pair
// becomes U+2010: "-->" comes out as a dash, U+2010 and ">", which closes nothing. Command names
// match in either case, and .PA brings its thematic break as .pa does.
INSTANTIATE_TEST_SUITE_P(
    DotCommands, Mapping,
    ::testing::Values(Case{".pa is a comment and a thematic break", "a\r\n.pa\r\nb\r\n",
                           "a\n\n<!-- .pa -->\n\n* * *\n\nb\n"},
                      Case{"other dot lines are comments", ".he Chapter One\r\ntext\r\n",
                           "<!-- .he Chapter One -->\n\ntext\n"},
                      Case{"a comment line, a later release's command", "..note\r\n.lm 5\r\n",
                           "<!-- ..note -->\n\n<!-- .lm 5 -->\n"},
                      Case{"a dot line ends the paragraph it interrupts",
                           "one \x8d\n.cp 3\r\ntwo\r\n", "one\n\n<!-- .cp 3 -->\n\ntwo\n"},
                      Case{"a dot line's print codes are its own", ".he \x13Title\r\nplain\r\n",
                           "<!-- .he Title -->\n\nplain\n"},
                      Case{"dot commands in upper case", ".HE x\r\na\r\n.PA\r\nb\r\n",
                           "<!-- .HE x -->\n\na\n\n<!-- .PA -->\n\n* * *\n\nb\n"},
                      Case{"a comment's TABs are blanks", ".. a\tb\r\n", "<!-- .. a b -->\n"},
                      Case{"a comment holds no two dashes", ".. -- x -->\r\n",
                           "<!-- .. -\u2010 x -\u2010> -->\n"},
                      Case{"a blank before the period makes no dot line", " .he x\r\n", ".he x\n"},
                      Case{"a document of dot commands alone", ".he x\r\n.pa\r\n",
                           "<!-- .he x -->\n\n<!-- .pa -->\n\n* * *\n"}));

// Hard-returned lines of one line each, two or more in a row, are kept as
// lines with their blanks: addresses, lists, verse, tables typed with
// blanks or TABs.
INSTANTIATE_TEST_SUITE_P(
    KeptLines, Mapping,
    ::testing::Values(
        Case{"a numbered list", "1. one\r\n2. two\r\n", "| 1\\. one\n| 2\\. two\n"},
        Case{"verse with an indented line", "Roses are red,\r\n    violets blue\r\n",
             "| Roses are red,\n| \u00a0\u00a0\u00a0\u00a0violets blue\n"},
        Case{"a table typed with blanks keeps its columns",
             "Name   Age  Town\r\nBob    42   Leeds\r\nAnn    7    Hull\r\n",
             "| Name\u00a0\u00a0\u00a0Age\u00a0\u00a0Town\n"
             "| Bob\u00a0\u00a0\u00a0\u00a042\u00a0\u00a0\u00a0Leeds\n"
             "| Ann\u00a0\u00a0\u00a0\u00a07\u00a0\u00a0\u00a0\u00a0Hull\n"},
        Case{"a TAB goes to the next stop of eight", "a\tb\r\nccc\td\r\n",
             "| a\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0b\n| "
             "ccc\u00a0\u00a0\u00a0\u00a0\u00a0d\n"},
        Case{"a TAB goes to the stops of .tb", ".tb 5,#12\r\na\tb\tc\r\nd\te\r\n",
             "<!-- .tb 5,#12 -->\n\n| a\u00a0\u00a0\u00a0b\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0c\n"
             "| d\u00a0\u00a0\u00a0e\n"},
        Case{"one blank between words stays a blank", "a b\r\nc d\r\n", "| a b\n| c d\n"},
        Case{"a span over the blanks of a column",
             "\x02"
             "a  b\x02\r\nc\r\n",
             "| **a\u00a0\u00a0b**\n| c\n"},
        Case{"lines beside running text are line breaks", "Name\r\nTown\r\nDear \x8d\nSir\r\n",
             "Name\\\nTown\\\nDear Sir\n"},
        Case{"a single hard line after running text is a line break",
             "Dear \x8d\nSir,\r\nThanks\r\n", "Dear Sir,\\\nThanks\n"}));

// Bold with underline gives level 1, bold or double strike level 2, underline or centring level 3.
// The emphasis must cover the whole of a one-line block. The later rows are the limits that keep
// ordinary text from turning into headings: a closing full stop, plain words beside the bold ones,
// a second line, a hash, more than 72 characters, and the format of release 5 to 7. The emphasis
// that made the heading is dropped from its text, but other spans stay, as in "### *Ti*tle".
TEST(MarkdownHeadings, ShortEmphasisedOrCentredBlocksOfRelease4AreHeadings) {
  const std::string centred = std::string(30, ' ') + "Title\r\n";
  // A loop instead of another Mapping table, because the body of Mapping turns headings off. The
  // braced list lives until the loop ends, so the reference to each row stays valid.
  for (const Case& c : {
           Case{"bold and underlined", "\x02\x13Title\x13\x02\r\n\r\ntext\r\n",
                "# Title\n\ntext\n"},
           Case{"bold", "\x02Title One\x02\r\n", "## Title One\n"},
           Case{"double strike", "\x04Title\x04\r\n", "## Title\n"},
           Case{"underlined", "\x13Title\x13\r\n", "### Title\n"},
           Case{"centred by blanks", centred, "### Title\n"},
           Case{"centred keeps its spans", std::string(29, ' ') + "\x19Ti\x19tle\r\n",
                "### *Ti*tle\n"},
           Case{"centred by .oc", ".oc on\r\nTitle\r\n.oc off\r\nText\r\n",
                "<!-- .oc on -->\n\n### Title\n\n<!-- .oc off -->\n\nText\n"},
           Case{"a sentence is none", "\x02Title.\x02\r\n", "**Title.**\n"},
           Case{"nor a line of bold words in plain ones",
                "a \x02"
                "bold\x02\r\n",
                "a **bold**\n"},
           Case{"nor two lines", "\x02One\x02\r\n\x02Two\x02\r\n", "| **One**\n| **Two**\n"},
           Case{"nor a line with a hash", "\x02No. #1\x02\r\n", "**No. #1**\n"},
           Case{"nor one of more than 72 characters", "\x02" + std::string(73, 'x') + "\x02\r\n",
                "**" + std::string(73, 'x') + "**\n"},
           Case{"nor a plain line", "Title\r\n", "Title\n"},
           Case{"nor a line of release 5 to 7", wordStar5Document("\x02Title\x02\r\n"),
                "**Title**\n"},
       }) {
    // Default options, passed explicitly because the default argument of expectMarkdown would
    // switch headings off.
    expectMarkdown(c, MarkdownOptions{});
  }
}

// A character, a backspace and another print over each other.
INSTANTIATE_TEST_SUITE_P(
    Overprint, Mapping,
    ::testing::Values(Case{"a letter and an accent are the letter that has it",
                           "cafe\x08' nai\x08\"ve man\x08~ana fac\x08,ade E\x08'te\r\n",
                           "café naïve mañana façade Éte\n"},
                      Case{"an underscore underlines", "x\x08_ and _\x08y and \x13u\x08_\x13\r\n",
                           "*x* and *y* and *u*\n"},
                      Case{"any other overprint keeps both characters",
                           "a\x08"
                           "b A\x08' o\x08/\r\n",
                           "ab A' o/\n"}));

// A block longer than the layout holds goes on in parts, its lines kept
// as those held before; a line longer than that goes on as it comes.
TEST(MarkdownKeptLines, ABlockPastTheBoundStaysLines) {
  std::string document;
  std::string markdown;
  // Forty lines more than the layout holds, so the block has to be written in parts. The expected
  // text shows no seam: no blank line and no change of markup where one part ends and the next
  // begins. Taking the count from HELD_LINES keeps the test past the bound if the bound changes.
  for (std::size_t line = 0; line < BlockLayout::HELD_LINES + 40; ++line) {
    document += "line " + std::to_string(line) + "\r\n";
    markdown += "| line " + std::to_string(line) + "\n";
  }
  expectMarkdown({"many lines", document, markdown});
  // One line alone passes the byte bound, by 100 bytes. The lines before it come out as a kept
  // block, the long line follows as a paragraph without "| ", and the two lines after it start a
  // kept block afresh.
  const std::string longLine(BlockLayout::HELD_BYTES + 100, 'x');
  expectMarkdown({"a line longer than the bound", "a\r\nb\r\n" + longLine + "\r\nc\r\nd\r\n",
                  "| a\n| b\n\n" + longLine + "\n\n| c\n| d\n"});
  // Bold switched on and off with nothing between, HELD_EVENTS times, gives twice as many print
  // codes as the bound on events while the line holds just two letters. This reaches the bound on
  // events without coming near the one on bytes through text.
  std::string toggles;
  for (std::size_t at = 0; at < BlockLayout::HELD_EVENTS; ++at) toggles += "\x02\x02";
  // The empty spans leave nothing, so "xy" remains. The line is past the bound and goes on as
  // running text, so the single line "c" after it is joined by a hard line break, not kept with "|
  // " as "c" and "d" are above.
  expectMarkdown({"a line of more events than the bound", "a\r\nb\r\nx" + toggles + "y\r\nc\r\n",
                  "| a\n| b\n\nxy\\\nc\n"});
}

// Characters that Markdown would read as markup are escaped there, and
// only there.
INSTANTIATE_TEST_SUITE_P(
    Escapes, Mapping,
    ::testing::Values(
        Case{"a heading's hashes", "# head\r\n\r\n#tag\r\n", "\\# head\n\n#tag\n"},
        Case{"a quote", "> quote\r\n", "\\> quote\n"},
        Case{"bullets", "- a \x8d\nx\r\n+ b\r\n* c \x8d\nx\r\n", "\\- a x\\\n\\+ b\\\n\\* c x\n"},
        Case{"a numbered list's marker", "4.  Experience:\r\n", "4\\.  Experience:\n"},
        Case{"other list markers", "4) x\r\n\r\n(a) y\r\n\r\nII. z\r\n\r\n#. w\r\n",
             "4\\) x\n\n\\(a) y\n\nII\\. z\n\n#\\. w\n"},
        Case{"no marker without a blank after it", "1.5 million\r\n\r\n4.Experience\r\n",
             "1.5 million\n\n4.Experience\n"},
        Case{"a definition's colon", ": def\r\n", "\\: def\n"},
        Case{"a title block's percent, at the document's start only", "% title\r\n\r\n% x\r\n",
             "\\% title\n\n% x\n"},
        Case{"a line of dashes under a line of text", "Title \x8d\nx\r\n-----\r\n",
             "Title x\\\n\\-\\-\\-\\-\\-\n"},
        Case{"a line of equals signs under a line of text", "Title \x8d\nx\r\n=====\r\n",
             "Title x\\\n\\=====\n"},
        Case{"a thematic break", "---\r\n", "\\-\\-\\-\n"},
        Case{"stars and underscores that could be emphasis", "a*b 2 * 3 _x_ snake_case\r\n",
             "a\\*b 2 * 3 \\_x\\_ snake_case\n"},
        Case{"backticks, brackets, backslashes and bars", "`x` [y](z) C:\\DOS a|b\r\n",
             "\\`x\\` \\[y\\](z) C:\\\\DOS a\\|b\n"},
        Case{"HTML and entities", "<tag> a < b &amp; & c\r\n", "\\<tag> a < b \\&amp; & c\n"},
        Case{"TeX math's dollars", "RIGHT$(A$, 2) costs $ 5\r\n", "RIGHT\\$(A\\$, 2) costs $ 5\n"},
        Case{"a citation's at sign", "@home me@home.org\r\n", "\\@home me@home.org\n"},
        Case{"tildes and carets", "~x x^2 a ~ b\r\n", "\\~x x\\^2 a ~ b\n"},
        Case{"a rule of hyphens in a line, each escaped; two and one left to typography",
             "a ---- b -- c - d\r\n", "a \\-\\-\\-\\- b -- c - d\n"},
        Case{"an at sign before an emphasis mark", "@\x13x\x13 (@\x02y\x02)\r\n",
             "\\@*x* (\\@**y**)\n"},
        Case{"a brace that would open attributes", "word{onclick=alert(1)}\r\n",
             "word\\{onclick=alert(1)}\n"},
        Case{"a list number longer than CommonMark's",
             "1234567890. x\r\n12345678901234567890) y\r\n",
             "| 1234567890\\. x\n| 12345678901234567890\\) y\n"},
        Case{"an opening angle before a slash", "a </b> c\r\n", "a \\</b> c\n"}));

TEST(MarkdownOptions, UnderlineAsSpan) {
  MarkdownOptions options = withoutHeadings();
  // Changes underline alone: italics keep their stars, so the two can be told apart in the result.
  // The typed brackets are escaped, as a bare "]" could end the span before its attributes.
  options.underlineSpan = true;
  expectMarkdown({"underline as a span", "\x13under [x]\x13 \x19ital\x19\r\n",
                  "[under \\[x\\]]{.underline} *ital*\n"},
                 options);
}

// The underline is opened first here, so nesting the spans as typed would give [^1^]{.underline},
// whose "[^1" is how a footnote reference begins. The superscript therefore goes outside the
// brackets. A subscript has no such clash and stays inside, as in [u~2~]{.underline}.
TEST(MarkdownOptions, UnderlinedSuperscriptOpensNoNote) {
  MarkdownOptions options = withoutHeadings();
  options.underlineSpan = true;
  expectMarkdown({"an underlined superscript",
                  "x\x13\x14"
                  "1\x14\x13 and \x13u\x16"
                  "2\x16\x13\r\n",
                  "x^[1]{.underline}^ and [u~2~]{.underline}\n"},
                 options);
}

TEST(MarkdownOptions, StripDotsDropsDotLinesButKeepsPageBreaks) {
  MarkdownOptions options = withoutHeadings();
  // Drops the comments that dot lines become, that of .pa included, but its thematic break is
  // content and stays. The dropped ".he x" at the start leaves no blank line behind, and "..c"
  // none beyond the one that already parts the break from "b".
  options.stripDots = true;
  expectMarkdown({"dot lines stripped", ".he x\r\na\r\n.pa\r\n..c\r\nb\r\n", "a\n\n* * *\n\nb\n"},
                 options);
}

// The documents other converters get wrong, each as the smallest one that
// shows it.
INSTANTIATE_TEST_SUITE_P(
    MisreadElsewhere, Mapping,
    ::testing::Values(
        Case{"a WordStar 4 document of hard returns that starts with dot commands",
             ".op\r\n.lm 10\r\nDear Sir,\r\nThank you.\r\n\r\n    Yours\r\n",
             "<!-- .op -->\n\n<!-- .lm 10 -->\n\n| Dear Sir,\n| Thank you.\n\nYours\n"},
        Case{"a hanging indent of soft spaces after soft returns",
             "1)\xa0\xa0Point \x8d\n\xa0\xa0\xa0\xa0one \x8d\n\xa0\xa0\xa0\xa0two\r\n\r\n"
             "2)\xa0\xa0Next\r\n",
             "1\\)  Point one two\n\n2\\)  Next\n"},
        Case{"bold inside double strike",
             "\x04\x02"
             "both\x02\x04\r\n",
             "**both**\n"}));

// A note's sequence: its line count, number and flags, then its text.
std::string note(char type, const std::string& text) {
  // The length 5 is needed because the bytes hold zeros; without it the string would end after the
  // first byte. Line count and number are two bytes each, low byte first, then one byte of flags.
  // Each note made here carries the number 1, yet rows with two notes expect [^1] and [^2], so
  // references are numbered in order of appearance and not from this field.
  return sequence(type, std::string("\x01\x00\x01\x00\x00", 5) + text);
}

// Types 03h, 04h and 05h become footnotes gathered after the text; 06h is a comment and stays in
// place. Here high bytes are PC characters and keep their high bit: 82h is "é". A reader without
// footnotes would take "[^1]: end" for a link definition, so a note of one word starts with a
// backslash and a blank; "n m" cannot be one and needs none. In the damaged row the bytes after
// 1Dh are read as text: 09h is a TAB and gives the blank in "a xybc", while 00h and 01h are
// dropped.
INSTANTIATE_TEST_SUITE_P(
    WordStar5, Mapping,
    ::testing::Values(
        Case{"PC characters in UTF-8", wordStar5Document("caf\x82 \xe1\r\n"), "café ß\n"},
        Case{"extended characters", wordStar5Document("\x1b\x82\x1c \x1b\x05\x1c!\r\n"), "é !\n"},
        Case{"a symbol-font tag changes no character",
             wordStar5Document(sequence('\x01', "\x05Symbol") + "Plain English\r\n"),
             "Plain English\n"},
        Case{"a footnote, with its text after the document",
             wordStar5Document("Text" + note('\x03', "The \x02note\x02.\r\n") +
                               " goes on.\r\n\r\nEnd.\r\n"),
             "Text[^1] goes on.\n\nEnd.\n\n[^1]: The **note**.\n"},
        Case{"endnotes and annotations are footnotes too",
             wordStar5Document("a" + note('\x04', "end") + " b" + note('\x05', "ann") + "\r\n"),
             "a[^1] b[^2]\n\n[^1]: \\ end\n\n[^2]: \\ ann\n"},
        Case{"a note of two paragraphs",
             wordStar5Document("a" + note('\x03', "one\r\n\r\ntwo\r\n") + "\r\n"),
             "a[^1]\n\n[^1]: \\ one\n\n    two\n"},
        Case{"a parenthesis after a note's reference makes no link",
             wordStar5Document("a" + note('\x03', "n m") + "(x) b" + note('\x03', "o p") + "(\r\n"),
             "a[^1]\\(x) b[^2]\\(\n\n[^1]: n m\n\n[^2]: o p\n"},
        Case{"a note at a paragraph's start", wordStar5Document(note('\x03', "n") + "a\r\n"),
             "[^1]a\n\n[^1]: \\ n\n"},
        Case{"a note of one word can be no link's destination",
             wordStar5Document("a" + note('\x03', "javascript:alert(document.cookie)") + "\r\n"),
             "a[^1]\n\n[^1]: \\ javascript:alert(document.cookie)\n"},
        Case{"nor one of a word and a title",
             wordStar5Document("a" + note('\x03', "x \"t\" and (p)") + "\r\n"),
             "a[^1]\n\n[^1]: x \\\"t\" and (p)\n"},
        Case{"nor a comment that begins one",
             wordStar5Document("a" + note('\x03', ".xx y\r\nz") + "\r\n"),
             "a[^1]\n\n[^1]: \\ <!-- .xx y -->\n\n    z\n"},
        Case{"a note's fields are none of its text",
             wordStar5Document("a" +
                               sequence('\x03',
                                        "AB\x8d"
                                        "CDtext") +
                               "\r\n"),
             "a[^1]\n\n[^1]: \\ text\n"},
        Case{"an empty note", wordStar5Document("a" + note('\x03', "") + " b\r\n"),
             "a[^1] b\n\n[^1]:\n"},
        Case{"a note inside a note is dropped",
             wordStar5Document("a" + note('\x03', "one " + note('\x03', "inner") + "two") + "\r\n"),
             "a[^1]\n\n[^1]: one two\n"},
        Case{"a soft space, and a CR before a high-bit LF, in release 5 to 7",
             wordStar5Document("a\xa0"
                               "b\r\x8a"
                               "c\r\n"),
             "| a b\n| c\n"},
        Case{"a comment in a paragraph",
             wordStar5Document("a " + note('\x06', "hidden -- text") + "b\r\n"),
             "a <!-- hidden -\u2010 text -->b\n"},
        Case{"a comment's TABs are blanks and its dashes no end",
             wordStar5Document("a " + note('\x06', "x\ty---z") + "b\r\n"),
             "a <!-- x y-\u2010-z -->b\n"},
        Case{"a comment between paragraphs",
             wordStar5Document("a\r\n\r\n" + note('\x06', "one\r\ntwo") + "b\r\n"),
             "a\n\n<!-- one two -->\n\nb\n"},
        Case{"an end mark inside a sequence is one of its bytes",
             wordStar5Document("a" + sequence('\x01', "\x1a") + "b\r\n"), "ab\n"},
        Case{"a damaged sequence is read on as text",
             wordStar5Document("a\x1d\x09\x00\x01xy\x1d"
                               "bc\r\n"s),
             "a xybc\n"},
        Case{"a document that merely starts with 1Dh is read as WordStar 3/4",
             std::string("\x1dOK\r\n"), "OK\n"}));

TEST(MarkdownOptions, CommentsAsCommentSpans) {
  MarkdownOptions options = withoutHeadings();
  options.comments = true;
  // What follows the comment's text: the end of the opening span, then an empty span that marks
  // the end. A row supplies the "[" and the text. The id appears in both halves and must agree,
  // since it is what pairs them.
  const std::string span = "]{.comment-start id=\"1\" author=\"\"}[]{.comment-end id=\"1\"}";
  // The text sits in a span here, not in an HTML comment, so the escaping changes over: "]" is
  // escaped and "--" left alone. A span cannot hold a paragraph end, so two paragraphs are joined
  // by a hard line break. The comment between paragraphs joins the one that follows it instead of
  // standing as a block.
  for (const Case& c : {
           Case{"in a paragraph",
                wordStar5Document("a " + note('\x06', "hidden ] -- text") + "b\r\n"),
                "a [hidden \\] -- text" + span + "b\n"},
           Case{"of two paragraphs",
                wordStar5Document("a" + note('\x06', "one\r\n\r\ntwo") + "\r\n"),
                "a[one\\\ntwo" + span + "\n"},
           Case{"between paragraphs", wordStar5Document("a\r\n\r\n" + note('\x06', "c") + "b\r\n"),
                "a\n\n[c" + span + "b\n"},
           Case{"empty", wordStar5Document("a" + note('\x06', "") + "\r\n"), "a[" + span + "\n"},
       }) {
    expectMarkdown(c, options);
  }
}

// GitHub's dialect and CommonMark's: the spans they have as delimiters,
// the rest as raw HTML tags, kept lines parted by hard line breaks, notes
// as GitHub's footnotes or a numbered list after the text.
TEST(MarkdownDialects, GiveEachDialectsOwnMarkup) {
  // One document with a result for each dialect, so that the rows show side by side where the two
  // part.
  struct DialectCase {
    const char* what;
    std::string document;
    std::string gfm;
    std::string commonMark;
  };
  // In kept lines each blank of an indent or of a run becomes a no-break space, as Markdown would
  // strip or collapse plain ones. The single blank in "Mr. A" stays plain.
  const std::string nbsp = "\u00a0";
  // GitHub turns bare addresses and :names: into links and emoji, so the dots, colons and at signs
  // in that row are escaped for it, while CommonMark leaves them as text. A second paragraph of a
  // note is indented by four blanks under a GitHub footnote, but by three in CommonMark's list,
  // the width of "1. ", or it would fall out of the list item.
  for (const DialectCase& c : {
           DialectCase{"every span",
                       "a \x02"
                       "b\x02 \x14s p\x14 \x16"
                       "d\x16 \x18k\x18 \x13u\x13\r\n",
                       "a **b** <sup>s p</sup> <sub>d</sub> ~~k~~ <ins>u</ins>\n",
                       "a **b** <sup>s p</sup> <sub>d</sub> <del>k</del> <ins>u</ins>\n"},
           DialectCase{"spans inside tags, delimiters next to the text",
                       "\x14\x18\x02x\x02\x18\x14\r\n", "<sup>~~**x**~~</sup>\n",
                       "<sup><del>**x**</del></sup>\n"},
           DialectCase{"kept lines", "Mr. A\r\n  12  Road\r\n",
                       "Mr. A\\\n" + nbsp + nbsp + "12" + nbsp + nbsp + "Road\n",
                       "Mr. A\\\n" + nbsp + nbsp + "12" + nbsp + nbsp + "Road\n"},
           DialectCase{"bare addresses and emoji names",
                       "www.x.org http://x 12:30 :ok: me@x.org now.\r\n",
                       "www\\.x.org http\\://x 12\\:30 \\:ok: me\\@x.org now\\.\n",
                       "www.x.org http://x 12:30 :ok: me@x.org now.\n"},
           DialectCase{
               "a footnote",
               wordStar5Document("Text" + note('\x03', "The \x02note\x02.\r\n") + " goes on.\r\n"),
               "Text[^1] goes on.\n\n[^1]: The **note**.\n",
               "Text<sup>1</sup> goes on.\n\n1. The **note**.\n"},
           DialectCase{"notes of one word and of two paragraphs",
                       wordStar5Document("a" + note('\x04', "end") + " b" +
                                         note('\x03', "one\r\n\r\ntwo\r\n") + "\r\n"),
                       "a[^1] b[^2]\n\n[^1]: end\n\n[^2]: one\n\n    two\n",
                       "a<sup>1</sup> b<sup>2</sup>\n\n1. end\n\n2. one\n\n   two\n"},
           DialectCase{"a comment is an HTML comment even with --comments",
                       wordStar5Document("a " + note('\x06', "hidden") + "b\r\n"),
                       "a <!-- hidden -->b\n", "a <!-- hidden -->b\n"},
       }) {
    for (const MarkdownDialect dialect : {MarkdownDialect::Gfm, MarkdownDialect::CommonMark}) {
      MarkdownOptions options = withoutHeadings();
      // Set for both dialects although neither has attributes on spans: the rows expect <ins> all
      // the same, so the dialect outranks this option. The comments option below is overruled
      // likewise, and the last row expects an HTML comment.
      options.underlineSpan = true;
      options.comments = true;
      options.dialect = dialect;
      const bool gfm = dialect == MarkdownDialect::Gfm;
      // Builds a Case from the row, so the dialects go through the same three block sizes as the
      // other tables.
      expectMarkdown({c.what, c.document, gfm ? c.gfm : c.commonMark}, options);
    }
  }
}

// Drives the reader and writer directly, because the counts, the format and the printer's name are
// asked of the objects themselves, which markdownOf does not hand out.
TEST(MarkdownDamage, DamagedSequencesAreCountedWhereTheyStart) {
  testing::StringSink out;
  testing::StringSpill notes;
  // The sink and the spill are declared before the writer, and the writer before the reader, so
  // each outlives what is built on it.
  MarkdownWriter writer(out, notes, {});
  WordStarReader reader(writer);
  // One whole sequence, then three bad ones. The first 1Dh after "a" claims 5 bytes, but no
  // matching length and 1Dh close it there. The next reads its length from 1Dh FFh, and the last
  // from FFh FFh, 65535, both far more than the document holds. The s suffix keeps the zero byte,
  // and "b" stands apart so that the escape before it does not take it in.
  const std::string document = wordStar5Document("ok" + sequence('\x01', "x") +
                                                 "a\x1d\x05\x00zz\x1d\x1d\xff\xff"
                                                 "b"s);
  // The span does not own its bytes, so the document is a named string that outlives the call.
  reader.feed(std::span(reinterpret_cast<const std::uint8_t*>(document.data()), document.size()));
  // Tells the reader that no more bytes will come, so a sequence that claims more than is left can
  // be settled. The checks below depend on it and must come after.
  reader.finish();
  EXPECT_EQ(reader.format(), DocumentFormat::WordStar5);
  // The name comes from the header that wordStar5Document puts in front; nothing in the body
  // mentions a printer.
  EXPECT_EQ(reader.printerName(), "HPLASER");
  // Reading goes on just behind a damaged sequence's first byte, not behind the length it claims;
  // otherwise the 1Dh bytes that follow would be passed over and the count would fall short.
  EXPECT_EQ(writer.damagedSequences(), 3u);
  // The font tag takes 8 bytes: 1Dh, two of length, the type, "x", the length again and 1Dh. The
  // offset is thus 139, counted from zero at the start of the header, and names the 1Dh itself.
  EXPECT_EQ(writer.firstDamagedAt(), 128u + 2 + 8 + 1) << "header, \"ok\", the font tag, \"a\"";
}

}  // namespace
}  // namespace swapdoc
