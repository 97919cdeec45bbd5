// to-md and info on the command line: names, outputs, failures, the notes
// put aside on disk, the warning about damaged sequences, and info's lines
// and JSON.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "command_line_support.h"
#include "support/host_limits.h"
#include "support/json_value.h"
#include "support/temporaries_parameter.h"
#include "support/wordstar5to7_bytes.h"

namespace swapdoc {
namespace {

using testing::CommandLineRun;
using testing::sequence;
using testing::wordStar5Document;
using namespace std::string_literals;

// A footnote's sequence: its line count, number and flags, then its text.
std::string footnote(const std::string& text) {
  return sequence(3, std::string(5, '\x01') + text);
}

class MarkdownCommand : public testing::CommandLineTest {};

TEST_F(MarkdownCommand, WritesMarkdownNamedByTheCaseOfTheExtension) {
  drive.write("MEMO.WS", "\x02Hello\x02 \x8d\nworld.\r\n\x1a");
  drive.write("note.ws", ".pa\r\n");
  const CommandLineRun result = run({"to-md", "MEMO.WS", "note.ws"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "converted 2 files\n");
  EXPECT_EQ(drive.read("MEMO.MD"), "**Hello** world.\n");
  EXPECT_EQ(drive.read("note.md"), "<!-- .pa -->\n\n* * *\n");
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

TEST_F(MarkdownCommand, ItsOptionsByAnyPrefixThatNamesThemAlone) {
  drive.write("a.ws", ".he Title\r\n\x13under\x13 line\r\n");
  const CommandLineRun named = run({"to-md", "--u", "span", "--s", "--output=-", "a.ws"});
  EXPECT_EQ(named.status, 0) << named.errors;
  EXPECT_EQ(named.output, "[under]{.underline} line\n");
}

TEST_F(MarkdownCommand, WritesTheDialectAsked) {
  drive.write("a.ws", wordStar5Document("a\x14"
                                        "2\x14"
                                        "b" +
                                        footnote("n m") + "\r\n"));
  for (const auto& [dialect, markdown] :
       {std::pair{"gfm", "a<sup>2</sup>b[^1]\n\n[^1]: n m\n"},
        std::pair{"commonmark", "a<sup>2</sup>b<sup>1</sup>\n\n1. n m\n"},
        std::pair{"pandoc", "a^2^b[^1]\n\n[^1]: n m\n"}}) {
    const std::string output = std::string(dialect) + ".md";
    const CommandLineRun result = run({"to-md", "-o", output, "--markdown", dialect, "a.ws"});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(drive.read(output), markdown) << dialect;
  }
}

TEST_F(MarkdownCommand, AnOutputThatExistsIsLeftAloneUnlessForced) {
  drive.write("a.ws", "new\r\n");
  drive.write("a.md", "mine");
  const CommandLineRun refused = run({"to-md", "a.ws"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.errors,
            "swapdoc: a.ws: output a.md exists (--force replaces it, --no-clobber skips it)\n");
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
  EXPECT_EQ(result.errors, "swapdoc: big.ws: output big.md: Disk full\n");
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"big.ws", drive.read("big.ws")}}));
}

// Notes' texts past what is kept in memory go to a scratch file and come
// back, whole and in order, after the document: an unnamed file, or one by
// name as a file system without unnamed files has it.
class MarkdownScratch : public testing::CommandLineTest,
                        public ::testing::WithParamInterface<host::LinuxPaths::Temporaries> {
 protected:
  MarkdownScratch() : CommandLineTest(GetParam()) {}
};

TEST_P(MarkdownScratch, LongNotesComeAfterTheDocumentThroughAScratchFile) {
  std::string document;
  std::string expectedText;
  std::string expectedNotes;
  for (int at = 1; at <= 40; ++at) {
    const std::string text(3000, static_cast<char>('a' + at % 26));
    document += "w" + std::to_string(at) + footnote(text) + "\r\n\r\n";
    expectedText += "w" + std::to_string(at) + "[^" + std::to_string(at) + "]\n\n";
    // One word a note: it is kept from reading as a link's destination.
    expectedNotes += "[^" + std::to_string(at) + "]: \\ " + text + "\n" + (at < 40 ? "\n" : "");
  }
  drive.write("notes.ws", wordStar5Document(document));
  testing::TemporaryDirectory scratch;
  setenv("TMPDIR", scratch.path().c_str(), 1);
  const CommandLineRun result = run({"to-md", "notes.ws"});
  unsetenv("TMPDIR");
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(drive.read("notes.md"), expectedText + expectedNotes);
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path())) << "no scratch file is left";
}

INSTANTIATE_TEST_SUITE_P(Temporaries, MarkdownScratch, testing::everyTemporaries());

TEST_F(MarkdownCommand, DamagedSequencesAreReportedAndTheConversionSucceeds) {
  drive.write("one.ws", wordStar5Document("a\x1d\xff\x00"
                                          "b\r\n"s));
  drive.write("two.ws", wordStar5Document("a\x1d\x09\x00\x01xy\x1d"
                                          "bc\r\n"s));
  const CommandLineRun result = run({"to-md", "-q", "one.ws", "two.ws"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors,
            "swapdoc: one.ws: damaged WordStar sequence at byte 129, read on as text\n"
            "swapdoc: two.ws: 2 damaged WordStar sequences, the first at byte 129, read on as "
            "text\n");
  EXPECT_EQ(drive.read("one.md"), "a\u00a0b\n") << "byte FFh is the PC's no-break space";
}

// A scratch file that cannot be made fails its FILE with a message that
// says it was the scratch file, and leaves no output.
TEST_F(MarkdownCommand, AScratchFileThatCannotBeMadeFailsItsFile) {
  std::string notes;
  for (int at = 0; at < 30; ++at) notes += "w" + footnote(std::string(3000, 'n')) + "\r\n";
  drive.write("notes.ws", wordStar5Document(notes));
  drive.write("plain.ws", "no notes\r\n");
  paths.scratchRefusal = "/tmp/x: Permission denied";
  const CommandLineRun result = run({"to-md", "notes.ws", "plain.ws"});
  paths.scratchRefusal.reset();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors,
            "swapdoc: notes.ws: scratch file for notes: /tmp/x: Permission denied\n"
            "converted 1 file, 1 failed\n");
  EXPECT_FALSE(drive.exists("notes.md"));
  EXPECT_EQ(drive.read("plain.md"), "no notes\n");
}

// A scratch file that fills its disk names the directory it is in.
TEST_F(MarkdownCommand, AFullScratchDiskNamesItsDirectory) {
  std::string notes;
  for (int at = 0; at < 60; ++at) notes += "w" + footnote(std::string(3000, 'n')) + "\r\n";
  drive.write("notes.ws", wordStar5Document(notes));
  std::filesystem::create_directory(drive.file("small"));
  const testing::SmallDisk small(drive.file("small"), 64 * 1024);
  if (!small.mounted()) GTEST_SKIP() << "mounting needs root";
  setenv("TMPDIR", drive.file("small").c_str(), 1);
  const CommandLineRun result = run({"to-md", "notes.ws"});
  unsetenv("TMPDIR");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, "swapdoc: notes.ws: scratch file for notes: " +
                               drive.file("small").string() + ": Disk full\n");
  EXPECT_FALSE(drive.exists("notes.md"));
}

// A TMPDIR that cannot be used (missing, a file, relative, empty) leaves the
// notes to the system's own place for temporary files.
TEST_F(MarkdownCommand, AScratchFileFallsBackFromATmpdirThatCannotBeUsed) {
  std::string notes;
  for (int at = 0; at < 30; ++at) notes += "w" + footnote(std::string(3000, 'n')) + "\r\n";
  drive.write("notes.ws", wordStar5Document(notes));
  drive.write("afile", "x");
  ASSERT_EQ(run({"to-md", "-o", "whole.md", "notes.ws"}).status, 0);
  const std::string whole = drive.read("whole.md");
  ASSERT_GT(whole.size(), 90000u) << "more notes than memory holds";
  for (const std::string& tmpdir : {drive.file("nowhere").string(), drive.file("afile").string(),
                                    std::string("relative"), std::string()}) {
    setenv("TMPDIR", tmpdir.c_str(), 1);
    const CommandLineRun result = run({"to-md", "-f", "notes.ws"});
    unsetenv("TMPDIR");
    EXPECT_EQ(result.status, 0) << tmpdir;
    EXPECT_EQ(result.errors, "") << tmpdir;
    EXPECT_EQ(drive.read("notes.md"), whole) << tmpdir;
  }
}

class InfoCommand : public testing::CommandLineTest {};

TEST_F(InfoCommand, OneLinePerFileInTheirOrder) {
  drive.write("a.ws",
              ".he Title\r\n\x02"
              "Bold\x02 and \x13under\x13 \x8d\ntext.\r\n\x1a\0\0"s);
  // A footnote's words count apart, its lines not at all.
  drive.write("b.ws", wordStar5Document("caf\x82\r\n"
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
            "a.ws: WordStar 3/4 document, 42 bytes, 3 lines, 4 words, 1 page, enhancements: "
            "bold underline, dot commands: .he\n"
            "b.ws: WordStar 5-7 document, release 5.5, printer HPLJ4, 162 bytes, 2 lines, 2 "
            "words, 2 words in notes, 1 page, notes: 1 footnote, 1 damaged sequence (the first "
            "at byte 135), last record cut short (34 of 128 bytes), 1 NUL byte\n"
            "c.txt: DOS text, 28 bytes, 2 lines, 5 words\n"
            "d.txt: Linux text, 11 bytes, 1 line, 2 words\n"
            "e.bin: not text, 14 bytes\n"
            "f: empty, 0 bytes\n");
  EXPECT_EQ(result.errors, "swapdoc: missing: No such file or directory\n")
      << "no summary: info converts nothing";
  EXPECT_EQ(files().size(), 6u) << "info writes nothing";
}

// A name that would turn or break the line, or an empty one, is quoted in
// info's lines as in messages.
TEST_F(InfoCommand, ANameThatTurnsTheLineIsQuoted) {
  drive.write(
      "a\xe2\x80\xae"
      "b.ws",
      "");
  drive.write("l\xe2\x80\xa8s.ws", "");
  const CommandLineRun result = run({"info",
                                     "a\xe2\x80\xae"
                                     "b.ws",
                                     "l\xe2\x80\xa8s.ws", ""});
  EXPECT_EQ(result.output,
            "'a'$'\\342\\200\\256''b.ws': empty, 0 bytes\n"
            "'l'$'\\342\\200\\250''s.ws': empty, 0 bytes\n");
  EXPECT_EQ(result.errors, "swapdoc: '': No such file or directory\n");
}

TEST_F(InfoCommand, JsonOneObjectPerFile) {
  drive.write("a\"b.ws", wordStar5Document("\x14x\x14\r\n.pa\r\n"s, "PRN"));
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

// A catalogue made of the JSON alone knows of a FILE that could not be read
// too; the message still goes to standard error.
TEST_F(InfoCommand, JsonNamesAFileThatCouldNotBeRead) {
  drive.write("a.ws", "text\r\n");
  const CommandLineRun result = run({"info", "--json", "gone\xff.ws", "a.ws"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, "swapdoc: 'gone'$'\\377''.ws': No such file or directory\n");
  const std::size_t end = result.output.find('\n');
  ASSERT_NE(end, std::string::npos) << result.output;
  testing::JsonValue missing = testing::parseJson(result.output.substr(0, end + 1));
  EXPECT_EQ(missing["error"].string, "No such file or directory");
  ASSERT_EQ(missing["file_bytes"].array.size(), 8u);
  EXPECT_EQ(missing["file_bytes"].array[4].number, 0xff);
  testing::JsonValue read = testing::parseJson(result.output.substr(end + 1));
  EXPECT_EQ(read["file"].string, "a.ws");
  EXPECT_EQ(read["kind"].string, "DOS text");
}

// info reads only: every option about outputs is a usage error, by any
// name or prefix, and nothing is read or written.
TEST_F(InfoCommand, RefusesTheOptionsOfOutputs) {
  drive.write("a.ws", "text\r\n");
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"-o", "x"}, "'-o'"}, {{"--output=x"}, "'--output'"},
      {{"-d", "."}, "'-d'"}, {{"-f"}, "'-f'"},
      {{"-n"}, "'-n'"},      {{"--no-c"}, "'--no-clobber'"},
      {{"-k"}, "'-k'"},      {{"--keep"}, "'--keep-date'"},
      {{"-qk"}, "'-k'"},
  };
  for (const auto& [options, shown] : cases) {
    std::vector<std::string> arguments{"info"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back("a.ws");
    const CommandLineRun result = run(arguments);
    EXPECT_EQ(result.status, 2) << shown;
    EXPECT_EQ(result.output, "") << shown;
    EXPECT_EQ(result.errors, "swapdoc: option " + shown +
                                 " is only for to-ws, to-dos and to-md\nTry 'swapdoc --help'.\n");
  }
  EXPECT_EQ(files().size(), 1u);
}

// A line names a FILE as messages do; JSON holds the name as it is, in a
// string any strict reader takes, with its bytes beside it where it is not
// UTF-8.
TEST_F(InfoCommand, NamesQuotedInLinesAndExactInJson) {
  const std::string names[] = {"nl\nname.ws", "bad\xff.ws", "caf\xc3\xa9 \"q\" \\.ws",
                               "e\x1b\x7f.ws", "\xed\xa0\x80.ws"};
  for (const std::string& name : names) drive.write(name, "two words\r\n\x1a");
  std::vector<std::string> arguments{"info"};
  arguments.insert(arguments.end(), std::begin(names), std::end(names));
  const CommandLineRun lines = run(arguments);
  EXPECT_EQ(lines.status, 0);
  EXPECT_EQ(lines.output,
            "'nl'$'\\n''name.ws': DOS text, 12 bytes, 1 line, 2 words\n"
            "'bad'$'\\377''.ws': DOS text, 12 bytes, 1 line, 2 words\n"
            "caf\xc3\xa9 \"q\" \\.ws: DOS text, 12 bytes, 1 line, 2 words\n"
            "'e'$'\\033\\177''.ws': DOS text, 12 bytes, 1 line, 2 words\n"
            "''$'\\355\\240\\200''.ws': DOS text, 12 bytes, 1 line, 2 words\n");
  arguments.push_back("--json");
  const CommandLineRun json = run(arguments);
  EXPECT_EQ(json.status, 0);
  std::vector<std::string> objects;
  for (std::size_t at = 0; at < json.output.size();) {
    const std::size_t end = json.output.find('\n', at);
    objects.push_back(json.output.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(objects.size(), std::size(names)) << "one line an object";
  const std::string replaced[] = {"nl\nname.ws", "bad\uFFFD.ws", names[2], names[3],
                                  "\uFFFD\uFFFD\uFFFD.ws"};
  for (std::size_t at = 0; at < objects.size(); ++at) {
    SCOPED_TRACE(objects[at]);
    const testing::JsonValue object = testing::parseJson(objects[at]);
    EXPECT_EQ(object["file"].string, replaced[at]);
    EXPECT_EQ(object["words"].number, 2);
    const bool utf8 = replaced[at] == names[at];
    EXPECT_EQ(object["file_bytes"].isNull(), utf8);
    if (utf8) continue;
    std::string bytes;
    for (const testing::JsonValue& byte : object["file_bytes"].array) {
      bytes += static_cast<char>(static_cast<int>(byte.number));
    }
    EXPECT_EQ(bytes, names[at]);
  }
  paths.setStandardInput("x\r\n");
  EXPECT_EQ(testing::parseJson(run({"info", "--json"}).output)["file"].string, "-");
}

// The reader that judges info's JSON refuses what a strict reader refuses.
TEST(JsonReader, RefusesStringsThatAreNotJson) {
  const std::string refused[] = {
      "\"a\nb\"",         "\"a\tb\"",    "\"\xff\"",     "\"\xc3\"",  "\"\xc0\xaf\"",
      "\"\xed\xa0\x80\"", "\"\\ud800\"", "\"\\udc00x\"", "\"\\x41\"", "\"\\u12g4\"",
  };
  for (const std::string& text : refused) {
    EXPECT_THROW(testing::parseJson(text), std::runtime_error) << text;
  }
  EXPECT_EQ(testing::parseJson("\"\\ud83d\\ude00 \xc3\xa9\\n\\/\"").string,
            "\xf0\x9f\x98\x80 \xc3\xa9\n/");
}

}  // namespace
}  // namespace swapdoc
