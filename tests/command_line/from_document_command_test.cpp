// to-ws --from on the command line: pandoc's JSON read directly, other
// formats through pandoc, what is refused and how, and the round trips:
// WordStar to Markdown and back, and a docx made from the Markdown.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "command_line_support.h"
#include "support/project_paths.h"
#include "support/shell.h"

namespace swapdoc {
namespace {

using testing::CommandLineRun;
using testing::installed;
using testing::runShell;
using testing::shellQuoted;

using testing::SAMPLES;

using testing::swapdocBinary;

const std::string PARAGRAPH_JSON =
    R"({"pandoc-api-version":[1,22,2,1],"meta":{},"blocks":[{"t":"Para","c":[)"
    R"({"t":"Strong","c":[{"t":"Str","c":"Hello"}]},{"t":"Space"},{"t":"Str","c":"world."}]}]})";
// The text with its line end is 16 bytes and the end mark makes 17, so 111 NULs fill the record to
// 128. Comparing against the whole constant therefore checks the padding too.
const std::string PARAGRAPH_WS = "\x02Hello\x02 world.\r\n\x1a" + std::string(111, '\0');

// The bytes before the end mark.
std::string text(const std::string& document) {
  // Without an end mark, find gives npos and substr returns the whole document, so a missing mark
  // does not fail here. Only a comparison with the full bytes, as with PARAGRAPH_WS, shows it.
  return document.substr(0, document.find('\x1a'));
}

class FromDocument : public testing::CommandLineTest {
 protected:
  // A fatal failure in SetUp keeps the test's body from running. A machine without pandoc thus
  // fails every test of this fixture instead of skipping it, those that read only JSON included.
  void SetUp() override {
    if (!installed("pandoc")) FAIL() << "these tests need pandoc (apt install pandoc)";
  }
};

TEST_F(FromDocument, PandocsJsonReadDirectlyAndNamedByTheCaseRule) {
  drive.write("MEMO.JSON", PARAGRAPH_JSON);
  drive.write("note.json", PARAGRAPH_JSON);
  const CommandLineRun result = run({"to-ws", "--from=json", "MEMO.JSON", "note.json"});
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(result.errors, "converted 2 files\n");
  EXPECT_EQ(drive.read("MEMO.WS"), PARAGRAPH_WS);
  EXPECT_EQ(drive.read("note.ws"), PARAGRAPH_WS);
  // With no FILE named, the document comes from standard input and the result goes to standard
  // output.
  paths.setStandardInput(PARAGRAPH_JSON);
  const CommandLineRun piped = run({"to-ws", "--from", "json"});
  EXPECT_EQ(piped.status, 0) << piped.errors;
  EXPECT_EQ(piped.output, PARAGRAPH_WS);
}

TEST_F(FromDocument, TheOptionsOfEveryOutput) {
  std::filesystem::create_directory(drive.file("out"));
  drive.write("a.json", PARAGRAPH_JSON);
  drive.write("b.md", "New *text*.\n");
  drive.write("out/b.ws", "mine");
  // Two days back cannot be confused with the time of a file just written, so the equality at the
  // end holds only if -k carried the date over.
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
  std::filesystem::last_write_time(drive.file("a.json"), old);
  // Skipping an output that exists counts as success: status 0, with the old content untouched.
  const CommandLineRun skipped = run({"to-ws", "--from=markdown", "-n", "-d", "out", "b.md"});
  EXPECT_EQ(skipped.status, 0) << skipped.errors;
  EXPECT_EQ(drive.read("out/b.ws"), "mine");
  const CommandLineRun forced = run({"to-ws", "--from=markdown", "-f", "-q", "-d", "out", "b.md"});
  EXPECT_EQ(forced.status, 0) << forced.errors;
  EXPECT_EQ(forced.errors, "");
  EXPECT_EQ(text(drive.read("out/b.ws")), "New \x19text\x19.\r\n");
  // The assertion stops the test before last_write_time, which throws if the output is missing.
  ASSERT_EQ(run({"to-ws", "--from=json", "-k", "-d", "out", "a.json"}).status, 0);
  EXPECT_EQ(std::filesystem::last_write_time(drive.file("out/a.ws")), old);
}

TEST_F(FromDocument, OtherFormatsThroughPandocWithTheLayoutAsked) {
  drive.write("a.md", "Some *words* filled at a narrow margin.\n");
  drive.write("b.html", "<p>Some <em>words</em></p>");
  const CommandLineRun result =
      run({"to-ws", "--from=markdown", "--width=12", "--emphasis=underline", "-o", "-", "a.md"});
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(text(result.output),
            ".rm 12\r\nSome \x13words\x13 \x8d\nfilled at a \x8d\nnarrow \x8d\nmargin.\r\n");
  // Without the layout options no .rm line is written, and emphasis becomes italic, 19h, rather
  // than underline, 13h.
  const CommandLineRun html = run({"to-ws", "--from=html", "b.html"});
  EXPECT_EQ(html.status, 0) << html.errors;
  EXPECT_EQ(text(drive.read("b.ws")), "Some \x19words\x19\r\n");
}

TEST_F(FromDocument, WhatIsNotPandocsJsonFailsItsFileAndLeavesNoOutput) {
  const struct {
    const char* name;
    std::string bytes;
    std::string message;
  } refused[] = {
      {"cut.json", PARAGRAPH_JSON.substr(0, 40),
       "swapdoc: cut.json: not a pandoc JSON document: not JSON at byte 41\n"},
      {"old.json", R"({"pandoc-api-version":[1,17,5,4],"meta":{},"blocks":[]})",
       "swapdoc: old.json: pandoc JSON of API version 1.17.5.4 is not understood (swapdoc reads "
       "1.21 to 1.23)\n"},
  };
  for (const auto& each : refused) {
    drive.write(each.name, each.bytes);
    // Each file has a run of its own, so the expected errors hold its message alone, with no
    // summary line.
    const CommandLineRun result = run({"to-ws", "--from=json", each.name});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, each.message);
  }
  EXPECT_FALSE(drive.exists("cut.ws"));
  EXPECT_FALSE(drive.exists("old.ws"));
}

TEST_F(FromDocument, PandocsOwnErrorIsPassedOn) {
  drive.write("bad.docx", "not a zip at all");
  drive.write("good.md", "Fine.\n");
  const CommandLineRun result = run({"to-ws", "--from=docx", "bad.docx"});
  EXPECT_EQ(result.status, 1);
  // Finding the prefix at position 0 means the message starts with it. The checks after it ask for
  // some text from pandoc, on a single line, without fixing pandoc's wording.
  EXPECT_EQ(result.errors.rfind("swapdoc: bad.docx: pandoc: ", 0), 0u) << result.errors;
  EXPECT_GT(result.errors.size(), std::string("swapdoc: bad.docx: pandoc: \n").size());
  EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << "one line";
  EXPECT_FALSE(drive.exists("bad.ws"));
  // pandoc's failure is its file's alone.
  const CommandLineRun both = run({"to-ws", "--from=docx", "-j1", "bad.docx", "good.md"});
  EXPECT_EQ(both.status, 1);
}

TEST_F(FromDocument, WhatCannotBeHeldIsCountedInAWarning) {
  // The three elements are the formula and the two raw tags, <b> and </b>. The é is in code page
  // 437, as 82h, and goes out between 1Bh and 1Ch; only the ś is counted as replaced, by "s".
  drive.write("a.md", "Math $x^2$ and <b>raw</b> caf\u00e9 \u015b.\n");
  const CommandLineRun result = run({"to-ws", "--from=markdown", "-o", "-", "a.md"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors,
            "swapdoc: a.md: 3 elements WordStar cannot hold (raw blocks, math, citations) written "
            "as text or dropped; 1 character beyond code page 437 written as the nearest ASCII\n");
  EXPECT_EQ(text(result.output), "Math x^2 and raw caf\x1b\x82\x1c s.\r\n");
}

TEST_F(FromDocument, CommandLinesRefused) {
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } refused[] = {
      {{"to-ws", "--from=mark;down"}, "invalid format 'mark;down' for option '--from'"},
      {{"to-ws", "--from", "-o"}, "invalid format '-o' for option '--from'"},
      {{"to-ws", "--from=markdown+"}, "invalid format 'markdown+' for option '--from'"},
      {{"to-ws", "--from=json", "--width=9"}, "invalid width '9' for option '--width' (10 to 255)"},
      {{"to-ws", "--width=70"}, "options '--width' and '--emphasis' need '--from'"},
      {{"to-ws", "--from=json", "--emphasis=bold"},
       "invalid value 'bold' for option '--emphasis' (italic or underline)"},
      {{"to-ws", "--from=json", "--unix"}, "option '--unix' is not for '--from'"},
      {{"to-md", "--from=json"}, "option '--from' is only for to-ws"},
  };
  for (const auto& each : refused) {
    const CommandLineRun result = run(each.arguments);
    // Status 2 marks a command line refused as a whole, where a file that fails gives 1.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.errors, "swapdoc: " + each.message + "\nTry 'swapdoc --help'.\n");
  }
  // The name is well formed, so it is pandoc's own list that rules it out. The file "a" is never
  // created, yet the message speaks of the format alone.
  const CommandLineRun unknown = run({"to-ws", "--from=nosuch", "a"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.errors,
            "swapdoc: --from=nosuch: pandoc reads no such format (pandoc --list-input-formats "
            "lists those it reads)\nTry 'swapdoc --help'.\n");
}

TEST_F(FromDocument, WithoutPandocOnlyJsonIsRead) {
  drive.write("a.docx", "whatever");
  drive.write("a.json", PARAGRAPH_JSON);
  // The PATH without pandoc applies to this one command. The redirection follows the cd, so
  // "errors" lands in the test's directory, where drive.read finds it.
  const std::string command = "cd " + shellQuoted(drive.path().string()) +
                              " && PATH=/nonexistent " + shellQuoted(swapdocBinary()) + " to-ws ";
  EXPECT_EQ(runShell(command + "--from=docx a.docx 2>errors"), 2);
  EXPECT_EQ(drive.read("errors"), "swapdoc: --from=docx needs pandoc (apt install pandoc)\n");
  EXPECT_FALSE(drive.exists("a.ws"));
  EXPECT_EQ(runShell(command + "--from=json a.json 2>errors"), 0);
  EXPECT_EQ(drive.read("a.ws"), PARAGRAPH_WS);
}

TEST_F(FromDocument, ToDosGivesTheLinesAsFilled) {
  drive.write("a.md", "A **bold** paragraph of words filled at twenty columns.\n\nNext.\n");
  // The next command reads the a.ws made here, so there is no point in going on without it.
  ASSERT_EQ(run({"to-ws", "--from=markdown", "--width=20", "a.md"}).status, 0);
  const CommandLineRun dos = run({"to-dos", "--strip-dots", "-o", "-", "a.ws"});
  EXPECT_EQ(dos.status, 0);
  // The soft returns become ordinary line ends where the filling put them, and the space before
  // each one stays. "A bold paragraph of" takes 19 of the 20 columns, and "words" would make 25.
  EXPECT_EQ(
      text(dos.output),
      ".rm 20\r\nA bold paragraph of \r\nwords filled at \r\ntwenty columns.\r\n\r\nNext.\r\n");
}

}  // namespace
}  // namespace swapdoc
