// to-md and info on the command line: names, outputs, failures, the notes
// put aside on disk, the warning about damaged sequences, and info's lines
// and JSON.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "command_line_support.h"
#include "support/json_value.h"

namespace swapdoc {
namespace {

using testing::CommandLineRun;
using namespace std::string_literals;

// A WordStar 5 to 7 document: its header naming `printer`, then `text`.
std::string wordStar5(const std::string& text, const std::string& printer = "LASER") {
  std::string header(128, '\0');
  header[0] = '\x1d';
  header[1] = '\x7d';
  header[125] = '\x7d';
  header[127] = '\x1d';
  header.replace(4, printer.size(), printer);
  return header + text;
}

std::string footnote(const std::string& text) {
  const std::size_t length = 1 + 5 + text.size() + 3;
  const std::string bytes{static_cast<char>(length & 0xFF), static_cast<char>(length >> 8)};
  return "\x1d" + bytes + "\x03" + std::string(5, '\x01') + text + bytes + "\x1d";
}

class MarkdownCommand : public testing::CommandLineTest {};

TEST_F(MarkdownCommand, WritesMarkdownNamedByTheCaseOfTheExtension) {
  drive.write("MEMO.WS", "\x02Hello\x02 \x8d\nworld.\r\n\x1a");
  drive.write("note.ws", ".pa\r\n");
  const CommandLineRun result = run({"to-md", "MEMO.WS", "note.ws"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "converted 2 files\n");
  EXPECT_EQ(drive.read("MEMO.MD"), "**Hello** world.\n");
  EXPECT_EQ(drive.read("note.md"), "* * *\n");
}

TEST_F(MarkdownCommand, IntoADirectoryOrStandardOutput) {
  std::filesystem::create_directory(drive.file("md"));
  drive.write("a.ws", "one\r\n");
  EXPECT_EQ(run({"to-md", "-d", "md", "a.ws"}).status, 0);
  EXPECT_EQ(drive.read("md/a.md"), "one\n");
  const CommandLineRun toOutput = run({"to-md", "-o", "-", "--strip-dots", "a.ws"});
  EXPECT_EQ(toOutput.status, 0);
  EXPECT_EQ(toOutput.output, "one\n");
}

TEST_F(MarkdownCommand, AnOutputThatExistsIsLeftAloneUnlessForced) {
  drive.write("a.ws", "new\r\n");
  drive.write("a.md", "mine");
  const CommandLineRun refused = run({"to-md", "a.ws"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.errors, "swapdoc: a.md: already exists (--force replaces it)\n");
  EXPECT_EQ(drive.read("a.md"), "mine");
  EXPECT_EQ(run({"to-md", "-f", "a.ws"}).status, 0);
  EXPECT_EQ(drive.read("a.md"), "new\n");
}

TEST_F(MarkdownCommand, AFullDiskLeavesNoPartialOutput) {
  drive.write("big.ws", std::string(200000, 'x') + "\r\n");
  paths.fullName = "big.md";
  paths.room = 1000;
  const CommandLineRun result = run({"to-md", "big.ws"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, "swapdoc: big.md: Disk full\n");
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"big.ws", drive.read("big.ws")}}));
}

// Notes' texts past what is kept in memory go to a scratch file and come
// back, whole and in order, after the document.
TEST_F(MarkdownCommand, LongNotesComeAfterTheDocumentThroughAScratchFile) {
  std::string document;
  std::string expectedText;
  std::string expectedNotes;
  for (int at = 1; at <= 40; ++at) {
    const std::string text(3000, static_cast<char>('a' + at % 26));
    document += "w" + std::to_string(at) + footnote(text) + "\r\n\r\n";
    expectedText += "w" + std::to_string(at) + "[^" + std::to_string(at) + "]\n\n";
    expectedNotes += "[^" + std::to_string(at) + "]: " + text + "\n" + (at < 40 ? "\n" : "");
  }
  drive.write("notes.ws", wordStar5(document));
  testing::TemporaryDirectory scratch;
  setenv("TMPDIR", scratch.path().c_str(), 1);
  const CommandLineRun result = run({"to-md", "notes.ws"});
  unsetenv("TMPDIR");
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(drive.read("notes.md"), expectedText + expectedNotes);
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path())) << "no scratch file is left";
}

TEST_F(MarkdownCommand, DamagedSequencesAreReportedAndTheConversionSucceeds) {
  drive.write("one.ws", wordStar5("a\x1d\xff\x00"
                                  "b\r\n"s));
  drive.write("two.ws", wordStar5("a\x1d\x09\x00\x01xy\x1d"
                                  "bc\r\n"s));
  const CommandLineRun result = run({"to-md", "-q", "one.ws", "two.ws"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors,
            "swapdoc: one.ws: damaged WordStar sequence at byte 129, read on as text\n"
            "swapdoc: two.ws: 2 damaged WordStar sequences, the first at byte 129, read on as "
            "text\n");
  EXPECT_EQ(drive.read("one.md"), "a\u00a0b\n") << "byte FFh is the PC's no-break space";
}

class InfoCommand : public testing::CommandLineTest {};

TEST_F(InfoCommand, OneLinePerFileInTheirOrder) {
  drive.write("a.ws",
              ".he Title\r\n\x02"
              "Bold\x02 and \x13under\x13 \x8d\ntext.\r\n\x1a\0\0"s);
  // A footnote's words count, its lines do not.
  drive.write("b.ws", wordStar5("caf\x82\r\n"
                                "a\x1d\x01\x00\r\n"s +
                                    footnote("two\r\nwords"),
                                "HPLJ4"));
  drive.write("c.txt", "two words\r\nand three more\r\n\x1a");
  drive.write("d.txt", "Linux text\n");
  drive.write("e.bin",
              "\x7f"
              "ELF\0\0\0\0\0\0\0\0\x02\0"s);
  drive.write("f", "");
  const CommandLineRun result =
      run({"info", "-j", "3", "a.ws", "b.ws", "c.txt", "d.txt", "missing", "e.bin", "f"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output,
            "a.ws: WordStar 3/4 document, 42 bytes, 3 lines, 4 words, enhancements: bold "
            "underline, dot commands: .he\n"
            "b.ws: WordStar 5-7 document for printer HPLJ4, 162 bytes, 2 lines, 4 words, 1 "
            "damaged sequence\n"
            "c.txt: DOS text, 28 bytes, 2 lines, 5 words\n"
            "d.txt: Linux text, 11 bytes, 1 line, 2 words\n"
            "e.bin: not text, 14 bytes\n"
            "f: empty, 0 bytes\n");
  EXPECT_EQ(result.errors, "swapdoc: missing: No such file or directory\n")
      << "no summary: info converts nothing";
  EXPECT_EQ(files().size(), 6u) << "info writes nothing";
}

TEST_F(InfoCommand, JsonOneObjectPerFile) {
  drive.write("a\"b.ws", wordStar5("\x14x\x14\r\n.pa\r\n"s, "PRN"));
  const CommandLineRun result = run({"info", "--json", "a\"b.ws"});
  EXPECT_EQ(result.status, 0);
  const testing::JsonValue object = testing::parseJson(result.output);
  EXPECT_EQ(object["file"].string, "a\"b.ws");
  EXPECT_EQ(object["kind"].string, "WordStar 5-7 document");
  EXPECT_EQ(object["printer"].string, "PRN");
  EXPECT_EQ(object["bytes"].number, 128 + 10);
  EXPECT_EQ(object["lines"].number, 2);
  EXPECT_EQ(object["words"].number, 1);
  ASSERT_EQ(object["enhancements"].array.size(), 1u);
  EXPECT_EQ(object["enhancements"].array[0].string, "superscript");
  ASSERT_EQ(object["dot_commands"].array.size(), 1u);
  EXPECT_EQ(object["dot_commands"].array[0].string, ".pa");
  EXPECT_EQ(object["damaged_sequences"].number, 0);
}

}  // namespace
}  // namespace swapdoc
