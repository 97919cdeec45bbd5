#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "flow/command_line/conversion_run.h"
#include "support/memory_file.h"
#include "wordstar_conversion.h"

namespace swapdoc {
namespace {

using namespace testing;

TEST(WordStarToDos, EveryKindOfByteAndLine) {
  const Conversion cases[] = {
      {"an empty document", "", RETAIN_STRIP, ""},
      {"a line", "abc\r\n\x1a", RETAIN_STRIP, "abc" + CRLF},
      {"the high bit goes", "Wor\xe4Sta\xf2\r\n\x1a", RETAIN_STRIP, "WordStar" + CRLF},
      {"160 is a space, 255 is 127",
       "a\xa0"
       "b\xff\r\n\x1a",
       RETAIN_STRIP, "a b\x7f" + CRLF},
      {"159 goes, 31 stays until the line end",
       "ab\x9f"
       "c\x1f"
       "de\r\n\x1a",
       RETAIN_STRIP, "abcde" + CRLF},
      {"control codes go", bytes({'a', 9, 'b', 137, 'c', 10, 'd', 12, 0, 'e', 1, 27, 13, 10, 26}),
       RETAIN_STRIP, "abcde" + CRLF},
      {"a soft return ends a line too", "one \x8d\ntwo\r\n\x1a", RETAIN_STRIP,
       "one " + CRLF + "two" + CRLF},
      {"141 with 138 after it",
       "a\x8d\x8a"
       "b\r\n\x1a",
       RETAIN_STRIP, "a" + CRLF + "b" + CRLF},
      {"an empty line", "a\r\n\r\nb\r\n\x1a", RETAIN_STRIP, "a" + CRLF + CRLF + "b" + CRLF},
      {"CR CR LF is a line and an empty line", "a\r\r\n\x1a", RETAIN_STRIP, "a" + CRLF + CRLF},
      {"a CR followed by text keeps the text", "a\rbc\r\n\x1a", RETAIN_STRIP,
       "a" + CRLF + "bc" + CRLF},
      {"a CR as the last byte", "abc\r", RETAIN_STRIP, "abc" + CRLF},
      {"a last line without CR", "ab\r\ncd\x1a", RETAIN_STRIP, "ab" + CRLF + "cd" + CRLF},
      {"three letters and the end mark", "abc\x1a", RETAIN_STRIP, "abc" + CRLF},
      {"a whole record padded with end marks", "abc\r\n" + std::string(123, '\x1a'), RETAIN_STRIP,
       "abc" + CRLF},
      {"two whole records, the text ending in the first",
       "abc\r\n" + std::string(123, '\x1a') + std::string(128, 'z'), RETAIN_STRIP, "abc" + CRLF},
      {"a last line ended by the zeros of the record", "abc", RETAIN_STRIP, "abc" + CRLF},
      {"the end mark ends the document",
       "a\r\n\x1a"
       "b\r\n",
       RETAIN_STRIP, "a" + CRLF},
      {"enhancements stripped",
       "\x13under\x13 \x02"
       "bold\x02 \x16sub\x16 \x14sup\x14\r\n\x1a",
       RETAIN_STRIP, "under bold sub sup" + CRLF},
      {"enhancements replaced",
       "\x13under\x13 \x02"
       "bold\x02 \x16sub\x16 \x14sup\x14\r\n\x1a",
       RETAIN_REPLACE, "<<under>> <<<bold>>> <_sub_> <^sup^>" + CRLF},
      {"the high bit toggles the same row",
       "\x93u\x13 \x82"
       "b\x82\r\n\x1a",
       RETAIN_REPLACE, "<<u>> <<<b>>>" + CRLF},
      {"an enhancement open over two lines",
       "\x13"
       "a\r\nb\x13\r\n\x1a",
       RETAIN_REPLACE, "<<a" + CRLF + "b>>" + CRLF},
      {"other codes are dropped in replacement too",
       "a\x01\x05"
       "b\x7f\r\n\x1a",
       RETAIN_REPLACE, "ab\x7f" + CRLF},
      {"a soft hyphen alone becomes -", "\x1f\r\n\x1a", RETAIN_STRIP, "-" + CRLF},
      {"soft hyphens inside words go",
       "hy\x1fphen\x1f"
       "ated\r\n\x1a",
       RETAIN_STRIP, "hyphenated" + CRLF},
      {"a soft hyphen first in a line goes",
       "\x1f"
       "ab\r\n\x1a",
       RETAIN_STRIP, "ab" + CRLF},
      {"a soft hyphen second to last stays",
       "a\x1f"
       "b\r\n\x1a",
       RETAIN_STRIP,
       "a\x1f"
       "b" +
           CRLF},
      {"a soft hyphen before a last space stays", "word\x1f \r\n\x1a", RETAIN_STRIP,
       "word\x1f " + CRLF},
      {"a last soft hyphen becomes -", "hyph\x1f\r\n\x1a", RETAIN_STRIP, "hyph-" + CRLF},
      {"two soft hyphens at the end", "ab\x1f\x1f\r\n\x1a", RETAIN_STRIP, "ab\x1f-" + CRLF},
      {"a soft hyphen with the high bit is no soft hyphen",
       "ab\x9f"
       "c\r\n\x1a",
       RETAIN_STRIP, "abc" + CRLF},
      {"dot lines kept", ".pa\r\ntext\r\n\x1a", RETAIN_STRIP, ".pa" + CRLF + "text" + CRLF},
      {"dot lines stripped", ".pa\r\n.PA\r\n.Pa more\r\n.he Head\r\n.pl 66\r\ntext\r\n\x1a",
       STRIP_REPLACE, "text" + CRLF},
      {"what is no listed dot line stays", "..\r\n.1x\r\n.xy\r\n.\r\n.p\r\n .pa\r\npa\r\n\x1a",
       STRIP_REPLACE,
       ".." + CRLF + ".1x" + CRLF + ".xy" + CRLF + "." + CRLF + ".p" + CRLF + " .pa" + CRLF + "pa" +
           CRLF},
      {"a soft hyphen after the period goes before the test", ".\x1fpa 3\r\n.\x1fp\r\n\x1a",
       STRIP_REPLACE, ".\x1fp" + CRLF},
      {"a dot line with marks in it", ".he \x13Title\x13\x8d\n\x1a", STRIP_REPLACE, ""},
  };
  expectConversions(cases);
}

TEST(WordStarToDos, TheQuestionsAndTheirDefaults) {
  ProgramHarness h;
  convert(h, ".pa\r\n\x13u\x13\r\n\x1a", {"", ""});
  EXPECT_EQ(h.drive.read("OUT.TXT"), closedFile(".pa" + CRLF + "u" + CRLF))
      << "empty answers retain dot commands and strip enhancements";
  EXPECT_EQ(h.transcript("          ===WORDSTAR", "Conversion in progress"),
            (std::vector<std::string>{
                "          ===WORDSTAR to DOS SWAPDOC ===",
                "",
                "This routine converts a WordStar 'document' file",
                "  into standard DOS format.  All 'high bit' characters",
                "  are converted to their 'low bit' equivalents.",
                "All 'soft' hyphens are stripped, except that any hyphens",
                "  at the ends of lines are retained.",
                "",
                "You can either strip or retain lines that contain dot commands.",
                "As another option, you can either strip all print enhancements",
                "  or replace certain enhancement codes as follows:",
                "",
                "    underline (^S) becomes  << ... >>",
                "     boldface (^B) becomes <<< ... >>>",
                "  superscript (^T) becomes  <^ ... ^>",
                "    subscript (^V) becomes  <_ ... _>",
                "",
                "",
                "Strip or Retain dot commands (s/r):",
                "Strip or Replace print enhancements (s/r):",
                "file to convert:IN.WS",
                "Convert to file:OUT.TXT",
                "",
            }));
}

// A state left open by one document is closed again for the next.
TEST(WordStarToDos, EveryConversionStartsWithTheEnhancementsClosed) {
  ProgramHarness h;
  h.drive.write("ONE.WS", "\x13open\r\n\x1a");
  h.drive.write("TWO.WS", "\x13two\x13\r\n\x1a");
  h.keys.type("2\nr\nr\nONE.WS\nONE.TXT\n2\nr\nr\nTWO.WS\nTWO.TXT\nx\n");
  EXPECT_EQ(h.run(), 0);
  EXPECT_EQ(h.drive.read("ONE.TXT"), closedFile("<<open" + CRLF));
  EXPECT_EQ(h.drive.read("TWO.TXT"), closedFile("<<two>>" + CRLF));
}

TEST(WordStarToDos, ALineWithoutCrGrowsUntilTheStoreIsFull) {
  EXPECT_EQ(storeLimitReport(std::string(30000, 'x') + "\r\n\x1a"), "") << "30,000 bytes fit";
  const std::string lfOnly = [] {
    std::string text;
    while (text.size() < 40000) text += "a line ending in LF alone\n";
    return text;
  }();
  EXPECT_EQ(storeLimitReport(lfOnly), "2125");
  EXPECT_EQ(storeLimitReport(std::string(40000, '\xe1')), "2135");
}

TEST(WordStarToDos, AMarkThatDoesNotFitFailsAtItsOwnLine) {
  // The longest line that fits, found by growing it byte by byte, and
  // pinned: what the constants, tables, answers and channel records hold
  // leaves the 61,036-byte store room for a line of 30,245 bytes built
  // beside the one of 30,244 it grows from (2n + 4 bytes), so that a limit
  // one byte too generous shows. A run that never reports stops the search.
  constexpr std::size_t LONGEST = 30245;
  std::size_t fits = 30200;
  ASSERT_EQ(storeLimitReport(std::string(fits, 'x') + "\x1a"), "");
  while (fits < 30700 && storeLimitReport(std::string(fits + 1, 'x') + "\x1a").empty()) ++fits;
  ASSERT_EQ(fits, LONGEST);
  EXPECT_EQ(storeLimitReport(std::string(LONGEST + 1, 'x') + "\x1a"), "2125");
  // Near that length a three-byte mark no longer fits where a byte would.
  std::vector<std::string> reports;
  for (std::size_t length = fits - 4; length <= fits; ++length) {
    reports.push_back(storeLimitReport(std::string(length, 'x') + "\x02\x1a"));
  }
  EXPECT_EQ(reports.front(), "") << "four bytes short of the limit the mark fits";
  EXPECT_NE(std::find(reports.begin(), reports.end(), "2160"), reports.end());
  EXPECT_EQ(storeLimitReport(std::string(fits, 'x') + "\x02\x1a", RETAIN_STRIP), "")
      << "stripped, the code adds nothing";
}

// Holding a byte that is not kept (1Eh, or 9Fh, which loses its high bit to
// 31 but is no soft hyphen) takes no room from the line: the longest line
// that fits, with one after it, still converts. By name the store holds no
// file names or answers, so its longest line is 30,250 bytes.
TEST(WordStarToDos, TheLongestLineEndingInAByteThatGoesStillFits) {
  for (const char* unkept : {"\x1e", "\x9f"}) {
    std::string written;
    ConversionRun run;
    ConversionChoice choice;
    choice.direction = Direction::ToDos;
    run.convert(choice, std::make_unique<MemoryFile>(std::string(30250, 'x') + unkept + "\r\n\x1a"),
                std::make_unique<KeptFile>(written));
    EXPECT_EQ(written, closedFile(std::string(30250, 'x') + CRLF)) << "by name";
    EXPECT_EQ(storeLimitReport(std::string(30245, 'x') + unkept + "\r\n\x1a"), "")
        << "the dialogue's longest";
  }
  EXPECT_EQ(storeLimitReport(std::string(30246, 'x') + "\x1e\r\n\x1a"), "2125");
}

TEST(WordStarToDos, RemovingASoftHyphenNeedsTheLineThreeTimesOver) {
  EXPECT_EQ(storeLimitReport("\x1f" + std::string(19000, 'x') + "\r\n\x1a"), "");
  EXPECT_EQ(storeLimitReport("\x1f" + std::string(21000, 'x') + "\r\n\x1a"), "2175");
  EXPECT_EQ(storeLimitReport(std::string(21000, 'x') + "\x1f" + "\r\n\x1a"), "")
      << "a last soft hyphen is only overwritten";
}

TEST(WordStarToDos, ADiskFullWhileWritingALine) {
  ProgramHarness h;
  std::string document;
  for (int i = 0; i < 20; ++i) document += std::string(40, 'w') + "\r\n";
  h.faults.failWriteAt(3, errors::DISK_FULL);
  convert(h, document + "\x1a", RETAIN_STRIP, 1);
  EXPECT_NE(h.rowOf("Disk full in line 2195"), 0);
  EXPECT_EQ(h.drive.read("OUT.TXT").size(), 3u * 128) << "the whole records before, no end mark";
}

}  // namespace
}  // namespace swapdoc
