// Documents of WordStar 5 to 7 through menu choice 2: the header they begin
// with, their symmetrical sequences and extended characters, their PC
// characters and their dot commands. The fixtures are built here, byte by
// byte, as those releases lay a document out.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/wordstar5to7_bytes.h"
#include "wordstar_conversion.h"

namespace swapdoc {
namespace {

using namespace testing;
using namespace std::string_literals;

// The 128-byte header, holding, as real headers do, a printer name among
// binary settings, an end mark and a CR among them.
std::string header() {
  const std::string bytes = documentHeader(std::string("HPLJ2-25\x1a\r\n", 11));
  EXPECT_EQ(bytes.size(), 128u);
  EXPECT_EQ(bytes.substr(0, 3), std::string("\x1d\x7d\x00", 3));
  return bytes;
}

// A document of WordStar 5 to 7: the header, then the text.
std::string document(const std::string& text) {
  return header() + text;
}

const std::string FONT_TAGS = bytes({0x1d, 0x0a, 0x00, 0x09, 0xed, 0x02, 0xed, 0x02, 0x21, 0x04,
                                     0x0a, 0x00, 0x1d, 'p',  'a',  'g',  'e',  0x0d, 0x0a, 0x1a});

TEST(WordStar5ToDos, HeaderSequencesAndExtendedCharacters) {
  const Conversion cases[] = {
      {"the header is skipped", document("Dear Sir,\r\n\x1a"), RETAIN_STRIP, "Dear Sir," + CRLF},
      {"a header alone", document(""), RETAIN_STRIP, ""},
      {"font tags leave no letters", document(FONT_TAGS), RETAIN_STRIP, "page" + CRLF},
      {"nor marks", document(FONT_TAGS), STRIP_REPLACE, "page" + CRLF},
      {"a font tag holding byte 26 in a paragraph",
       document("the first half " + sequence(1, "\x1a\x1a\x02Courier\x1a") + "and the rest\r\n" +
                "next line\r\n\x1a"),
       RETAIN_STRIP, "the first half and the rest" + CRLF + "next line" + CRLF},
      {"a footnote holding CRs",
       document("Text" + sequence(3, "\x01\x00\x80\x00Note one\r\nnote two\x8d\n"s) +
                " goes on\r\n"),
       RETAIN_STRIP, "Text goes on" + CRLF},
      {"sequences one after another, one of length 0",
       document("a" + sequence(5, "x") + sequence(6, "") + "\x1d\x00\x00"s + "b\r\n"), RETAIN_STRIP,
       "ab" + CRLF},
      {"a sequence between a CR and its LF", document("a\r" + sequence(1, "\r\n") + "\nb\r\n"),
       RETAIN_STRIP, "a" + CRLF + "b" + CRLF},
      {"extended characters are their PC characters",
       document("caf\x1b\x82\x1c, \x1b"
                "A\x1c \x1b\xe1\x1c\x1b\xa0\x1c\x1b\x8d\x1c\r\n"),
       RETAIN_STRIP, "caf\x82, A \xe1\xa0\x8d" + CRLF},
      {"extended control codes go and do nothing",
       document("a\x1b\r\x1c"
                "b\x1b\x1a\x1c"
                "c\x1b\x13\x1c"
                "d\x1b\x7f\x1c\x1b\x1d\x1c"
                "e\r\n"),
       RETAIN_REPLACE, "abcde" + CRLF},
      {"a lead-in with no trailer goes alone",
       document("a\x1b"
                "bc\r\n\x1b\r\nd\x1b\x1b"
                "e\x1c\r\n\x1b\x1d\x06\x00\x01xy\x06\x00\x1d"
                "f\r\n"s),
       RETAIN_STRIP, "abc" + CRLF + CRLF + "de" + CRLF + "f" + CRLF},
      {"an unframed end mark ends the text", document("last\x1b\x1a\r\nnever\r\n"), RETAIN_STRIP,
       "last" + CRLF},
      {"PC characters are kept as they are",
       document("Gr\x81\xe1"
                "e \x9c"
                "5 \x82\x93\x94\x96\x9f\xff\r\n"),
       RETAIN_REPLACE,
       "Gr\x81\xe1"
       "e \x9c"
       "5 \x82\x93\x94\x96\x9f\xff" +
           CRLF},
      {"soft returns and soft spaces keep their meaning",
       document("one\xa0two \x8d\nthree\x8d\x8a"
                "four\r\n"),
       RETAIN_STRIP, "one two " + CRLF + "three" + CRLF + "four" + CRLF},
      {"enhancements, soft hyphens and controls as for release 4",
       document("\x13u\x13 \x02"
                "b\x02 hy\x1fphen\x1f\r\n\tta\x01"
                "b\r\n"),
       RETAIN_REPLACE, "<<u>> <<<b>>> hyphen-" + CRLF + "tab" + CRLF},
      {"the end mark still ends the text", document("one\r\n\x1atwo\r\n"), RETAIN_STRIP,
       "one" + CRLF},
  };
  expectConversions(cases);
}

// A sequence or an extended character that the end of the file cuts off
// is no structure: its bytes are text, and what came before it stays.
TEST(WordStar5ToDos, AStructureCutOffByTheEndOfTheFileIsText) {
  // Text up to the last byte of a record, so that the file ends there.
  const std::string filler(122, 'x');
  const Conversion cases[] = {
      {"a sequence longer than the rest of the file",
       document("one\r\ntwo\r\nthr\x1d\x00\x40\x03"
                "abc"s),
       RETAIN_STRIP, "one" + CRLF + "two" + CRLF + "thr@abc" + CRLF},
      {"a sequence cut after its 1Dh", document("one\r\n" + filler + "\x1d"), RETAIN_STRIP,
       "one" + CRLF + filler + CRLF},
      {"a sequence running over the end marks after it",
       document("one\r\n\x1d\xff\x00\x03"s + std::string(200, '\x1a')), RETAIN_STRIP,
       "one" + CRLF + "\xff" + CRLF},
      {"a lead-in cut off after its code, the file ending with the record",
       document("one\r\n" + filler.substr(1) + "\x1b\x82"), RETAIN_STRIP,
       "one" + CRLF + filler.substr(1) + "\x82" + CRLF},
      {"the same inside the record", document("one\r\nab\x1b\x82"), RETAIN_STRIP,
       "one" + CRLF + "ab\x82" + CRLF},
      {"a lead-in that is the last byte", document("one\r\n" + filler + "\x1b"), RETAIN_STRIP,
       "one" + CRLF + filler + CRLF},
      {"a header cut off", std::string("\x1d\x7d\x00HPLJ", 7), RETAIN_STRIP, "}HPLJ" + CRLF},
  };
  expectConversions(cases);
}

// What reads like the start of a header but is not one goes through the
// release 4 rules, as every document did before.
TEST(WordStar5ToDos, AWordStar4DocumentBeginningWith1DhIsReadAsBefore) {
  std::string almost = header();
  almost[127] = '\x1c';
  std::string otherLength = header();
  otherLength[1] = otherLength[125] = '\x7c';
  std::string framed = std::string(
      "\x1d\x7d\x00"
      "Dea\xf2 Si\xf2,\r\n",
      14);
  framed.resize(125, '\0');
  framed += std::string("\x7d\x00\x1c", 3);
  // A header with no end mark in it, so that the text after it is read.
  std::string plain = sequence(0, "HPLJ2-25" + std::string(113, '\0'));
  std::string highBytes = plain;
  highBytes[2] = highBytes[126] = '\x01';
  std::string firstHighByte = plain;
  firstHighByte[2] = '\x01';
  const Conversion cases[] = {
      {"1Dh and text", "\x1dWor\xe4Sta\xf2\r\n\x1a", RETAIN_STRIP, "WordStar" + CRLF},
      {"a header whose high length bytes are 1", highBytes + "text\r\n", RETAIN_STRIP,
       "}HPLJ2-25}text" + CRLF},
      {"a header whose first high length byte is 1", firstHighByte + "text\r\n", RETAIN_STRIP,
       "}HPLJ2-25}text" + CRLF},
      {"a header cut short, then text", plain.substr(0, 60) + "text\r\n", RETAIN_STRIP,
       "}HPLJ2-25text" + CRLF},
      {"a header without its last 1Dh: its end mark ends the text", almost + "text\r\n",
       RETAIN_STRIP, "}HPLJ2-25" + CRLF},
      {"a header of another length", otherLength + "text\r\n", RETAIN_STRIP, "|HPLJ2-25" + CRLF},
      {"a header one byte short", header().substr(0, 127), RETAIN_STRIP, "}HPLJ2-25" + CRLF},
      {"a first record framed like a header but for its last byte", framed + "mor\xe5\r\n",
       RETAIN_STRIP, "}Dear Sir," + CRLF + "}more" + CRLF},
  };
  expectConversions(cases);
}

// A footnote whose text holds a line end and an end mark, and whose length
// byte is a CR with no LF after it, as a sequence of 16 bytes: 1Dh, the
// length 13 (0Dh 00h), the type, two bytes, "Note", CR LF, Ctrl+Z, the
// length again and 1Dh.
const std::string NOTE = sequence(3, "\x01\x00Note\r\n\x1a"s);

// NOTE with `bytes` in place of its own from `at` on, `count` of them.
std::string damagedNote(std::size_t at, std::size_t count, const std::string& bytes) {
  std::string note = NOTE;
  return note.replace(at, count, bytes);
}

// A sequence that is not whole is no sequence: its 1Dh goes and what is
// left of it comes through as plain text, up to where it closes: its
// printing bytes, and a CR with its LF as a line end, but no end mark, no
// enhancement and no CR among its settings; the text after it is read as
// usual.
TEST(WordStar5ToDos, ASequenceCountsOnlyWhenItIsWhole) {
  ASSERT_EQ(NOTE.size(), 16u);
  const std::string after = " goes on\r\nnext\r\n";
  const std::string kept = "TextNote" + CRLF + " goes on" + CRLF + "next" + CRLF;
  const std::string toEnd(120, 'a');
  const Conversion cases[] = {
      {"whole", document("Text" + NOTE + after), RETAIN_STRIP,
       "Text goes on" + CRLF + "next" + CRLF},
      {"a length longer than the truth", document("Text" + damagedNote(1, 1, "\x0f") + after),
       RETAIN_STRIP, kept},
      {"a length shorter than the truth", document("Text" + damagedNote(1, 1, "\x0b") + after),
       RETAIN_STRIP, kept},
      {"a length past the end of the file", document("Text" + damagedNote(2, 1, "\x10") + after),
       RETAIN_STRIP, kept},
      {"a wrong trailer", document("Text" + damagedNote(13, 1, "\x0c") + after), RETAIN_STRIP,
       kept},
      {"a wrong high byte in the trailer", document("Text" + damagedNote(14, 1, "\x01") + after),
       RETAIN_STRIP, kept},
      {"a missing closing 1Dh", document("Text" + damagedNote(15, 1, "") + after), RETAIN_STRIP,
       kept},
      {"another byte for the closing 1Dh", document("Text" + damagedNote(15, 1, "\x1c") + after),
       RETAIN_STRIP, kept},
      {"marks and dot lines as usual after it",
       document("Text" + damagedNote(1, 1, "\x0f") + " \x02on\x02\r\n.pa\r\nnext\r\n"),
       STRIP_REPLACE, "TextNote" + CRLF + " <<<on>>>" + CRLF + "next" + CRLF},
      {"a whole sequence right after a damaged one",
       document("Text" + damagedNote(13, 1, "\x0c") + sequence(1, "\x02Courier") + after),
       RETAIN_STRIP, kept},
      {"a damaged one over the end of a record",
       document(toEnd + "Text" + damagedNote(1, 1, "\x0f") + after), RETAIN_STRIP, toEnd + kept},
      {"a damaged opening", document("Text" + damagedNote(0, 1, "\x1c") + after), RETAIN_STRIP,
       kept},
      {"an opening damaged to a CR", document("Text" + damagedNote(0, 1, "\r") + after),
       RETAIN_STRIP, kept},
      {"an opening damaged to a lead-in", document("Text" + damagedNote(0, 1, "\x1b") + after),
       RETAIN_STRIP, kept},
      {"a damaged opening after a lead-in and its code",
       document("Text\x1b\x82" + damagedNote(0, 1, "\x1c") + after), RETAIN_STRIP,
       "Text\x82" + kept.substr(4)},
      {"a damaged opening right after a lead-in",
       document("Text\x1b" + damagedNote(0, 1, "\x1c") + after), RETAIN_STRIP, kept},
      {"a damaged opening after a line end", document("Text\r\n" + damagedNote(0, 1, "=") + after),
       RETAIN_STRIP, "Text" + CRLF + kept.substr(4)},
      {"no print code of a damaged opening's sequence marks the text",
       document("Text" + damagedNote(0, 1, "\x19").replace(4, 1, "\x02") + " \x02on\x02\r\n"),
       STRIP_REPLACE, "TextNote" + CRLF + " <<<on>>>" + CRLF},
      {"an end mark where a damaged opening would stand ends the text",
       document("Text" + damagedNote(0, 1, "\x1a") + after), RETAIN_STRIP, "Text" + CRLF},
      {"a 1Dh that frames nothing",
       document("ab\x1d"
                "cd\r\n"),
       RETAIN_STRIP, "abcd" + CRLF},
      {"the same as the last byte", document("ab\r\n\x1d"), RETAIN_STRIP, "ab" + CRLF},
      {"one whose length reaches the opening of a whole sequence",
       document("ab\x1d\x05\x00"
                "cdef"s +
                sequence(3, "\x1anote") + " more\r\n"),
       RETAIN_STRIP, "abcdef more" + CRLF},
  };
  expectConversions(cases);
}

// A lead-in without its trailer gives up its code to the text as any byte
// there: a soft hyphen stays for the line's end, a code below it goes.
TEST(WordStar5ToDos, ALeadInWithoutItsTrailerLeavesItsCodeToTheText) {
  const Conversion cases[] = {
      {"a soft hyphen", document("hy\x1b\x1fphen\x1b\x1f\r\n"), RETAIN_STRIP, "hyphen-" + CRLF},
      {"the code below it",
       document("a\x1b\x1e"
                "b\r\n"),
       RETAIN_REPLACE, "ab" + CRLF},
      {"cut off by a line end", document("a\x1b\r\nb\x1b\x8d\nc\r\n"), RETAIN_STRIP,
       "a" + CRLF + "b" + CRLF + "c" + CRLF},
      {"its code cut off by one", document("a\x1b\x82\r\nb\r\n"), RETAIN_STRIP,
       "a\x82" + CRLF + "b" + CRLF},
  };
  expectConversions(cases);
}

TEST(WordStar5ToDos, TheirDotCommandsAreStrippedToo) {
  const std::string lines =
      ".LM 5\r\n.pa\r\n..a comment\r\n.h2 Second head\r\n.F1 Foot\r\n.p# 1\r\n.Av NAME\r\n"
      ".xy kept\r\n.\r\n.l\r\n text\r\n.\x1fls 2\r\n";
  const Conversion cases[] = {
      {"stripped", document(lines), STRIP_REPLACE,
       ".xy kept" + CRLF + "." + CRLF + ".l" + CRLF + " text" + CRLF},
      {"retained", document(lines), RETAIN_STRIP,
       lines.substr(0, lines.size() - 8) + ".ls 2" + CRLF},
      {"a first line right after the header", document(".op\r\nText\r\n"), STRIP_REPLACE,
       "Text" + CRLF},
      {"a release 4 document keeps them", lines, STRIP_REPLACE,
       ".LM 5" + CRLF + "..a comment" + CRLF + ".h2 Second head" + CRLF + ".F1 Foot" + CRLF +
           ".p# 1" + CRLF + ".Av NAME" + CRLF + ".xy kept" + CRLF + "." + CRLF + ".l" + CRLF +
           " text" + CRLF + ".ls 2" + CRLF},
  };
  expectConversions(cases);
}

// Records end anywhere in a structure: the reading goes on in the next one.
TEST(WordStar5ToDos, StructuresAcrossRecords) {
  // The header fills the first record; this many bytes of text fill the second.
  const std::string toEnd(126, 'a');
  const std::string longNote = [] {
    std::string note;
    while (note.size() < 1000) note += "\x1a note\r\n\x8d\n\x1b\x1d\x13";
    return note;
  }();
  const Conversion cases[] = {
      {"an extended character", document(toEnd + "a\x1b\x82\x1c\r\n"), RETAIN_STRIP,
       toEnd + "a\x82" + CRLF},
      {"its code and trailer", document(toEnd + "\x1b\x82\x1c\r\n"), RETAIN_STRIP,
       toEnd + "\x82" + CRLF},
      {"a lead-in with no trailer", document(toEnd + "\x1b\r\nb\r\n"), RETAIN_STRIP,
       toEnd + CRLF + "b" + CRLF},
      {"the length bytes of a sequence", document(toEnd + "\x1d\x05\x00\x01x\x05\x00\x1dz\r\n"s),
       RETAIN_STRIP, toEnd + "z" + CRLF},
      {"an end mark beginning a record inside a sequence",
       document(toEnd.substr(2) + "\x1d\x05\x00\x01\x1a\x05\x00\x1dz\r\n"s), RETAIN_STRIP,
       toEnd.substr(2) + "z" + CRLF},
      {"a footnote over several records", document("before " + sequence(3, longNote) + "after\r\n"),
       RETAIN_REPLACE, "before after" + CRLF},
  };
  expectConversions(cases);
}

// Sequences up to the longest there can be, over the end of what the host
// reads ahead at a time: whole, and with a damaged length.
TEST(WordStar5ToDos, LongSequencesBeyondTheReadAhead) {
  std::string filler;
  for (int i = 0; i < 300; ++i) filler += std::string(99, 'x') + "\r\n";
  std::string lines;
  for (int i = 0; i < 562; ++i) lines += std::string(100, 'n') + "\r\n";
  lines += "sixteen bytes...\r\n";
  // Its length is E004h, and so its length bytes 04h and the PC character E0h.
  const std::string note = sequence(3, "\x01\x00"s + lines);
  ASSERT_EQ(note.substr(1, 2), "\x04\xe0");
  std::string damaged = note;
  damaged[1] = '\x05';
  std::string longest = sequence(7, std::string(65531, '\x1a'));
  ASSERT_EQ(longest.substr(1, 2), "\xff\xff");
  const Conversion cases[] = {
      {"a long note", document(filler + "Text" + note + " after\r\n"), RETAIN_STRIP,
       filler + "Text after" + CRLF},
      {"the longest sequence", document(filler + "Text" + longest + " after\r\n"), RETAIN_STRIP,
       filler + "Text after" + CRLF},
      {"a long note with a damaged length", document(filler + "Text" + damaged + " after\r\n"),
       RETAIN_STRIP, filler + "Text\xe0" + lines + "\xe0 after" + CRLF},
  };
  expectConversions(cases);
}

// Looking past a 1Dh reads no record: a fault in the record it would look
// into is raised by the statement that reads it, here the LF after a CR.
TEST(WordStar5ToDos, AReadFaultAheadOfASequenceIsRaisedWhereItIsRead) {
  ProgramHarness h;
  h.drive.write("IN.WS", document("ab\x1d" + std::string(124, 'x') + "\r\nmore\r\n"));
  h.faults.failReadAt(2, errors::DISK_MEDIA_ERROR);
  EXPECT_EQ(conversionStatus(h, h.drive.read("IN.WS"), RETAIN_STRIP), 1);
  const std::vector<std::string>& rows = h.fullTranscript().rows();
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Disk Media Error in line 2140"), rows.end());
  EXPECT_EQ(h.drive.read("OUT.TXT").substr(0, 129), "ab" + std::string(124, 'x') + CRLF + "\x1a");
}

TEST(WordStar5ToDos, ALineWithoutCrFailsAtTheLineOfItsBytes) {
  EXPECT_EQ(storeLimitReport(document(std::string(30000, 'x') + "\r\n\x1a")), "");
  EXPECT_EQ(storeLimitReport(document(std::string(40000, 'x'))), "2125");
  EXPECT_EQ(storeLimitReport(document(std::string(40000, '\xe1'))), "2135");
  std::string extended;
  while (extended.size() < 120000) extended += "\x1b\x82\x1c";
  EXPECT_EQ(storeLimitReport(document(extended)), "2135");
}

}  // namespace
}  // namespace swapdoc
