// What the README shows and tells a newcomer to type, checked against real
// runs so that it stays true.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "e2e_support.h"

namespace swapdoc::testing {
namespace {

std::string sourceDirectory() {
  return SWAPDOC_SOURCE_DIR;
}

std::vector<std::string> readmeLines() {
  std::ifstream in(sourceDirectory() + "/README.md");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The fenced block that follows the first line beginning with `marker`.
std::vector<std::string> blockAfter(const std::string& marker) {
  const std::vector<std::string> lines = readmeLines();
  auto at = std::find_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.rfind(marker, 0) == 0; });
  std::vector<std::string> block;
  if (at == lines.end()) return block;
  at = std::find_if(at, lines.end(), [](const std::string& l) { return l.rfind("```", 0) == 0; });
  for (++at; at != lines.end() && at->rfind("```", 0) != 0; ++at) block.push_back(*at);
  return block;
}

// \r, \n and \xNN as the README writes bytes.
std::string decoded(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'r' || text[i + 1] == 'n')) {
      bytes.push_back(text[i + 1] == 'r' ? '\r' : '\n');
      ++i;
    } else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
      bytes.push_back(
          static_cast<char>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16)));
      i += 3;
    } else {
      bytes.push_back(text[i]);
    }
  }
  return bytes;
}

struct Example {
  std::string input;
  std::string output;
};

Example example(const std::string& marker) {
  Example e;
  for (const std::string& line : blockAfter(marker)) {
    if (line.rfind("in:  ", 0) == 0) e.input = decoded(line.substr(5));
    if (line.rfind("out: ", 0) == 0) e.output = decoded(line.substr(5));
  }
  return e;
}

// The text of a closed output file, before its end mark.
std::string textOf(const std::string& file) {
  return file.substr(0, file.rfind('\x1a'));
}

std::string piped(TemporaryDirectory& drive, const std::string& answers) {
  runShell("cd " + shellQuoted(drive.path().string()) + " && printf '%s' " + shellQuoted(answers) +
           " | " + shellQuoted(swapdocBinary()) + " > log");
  return drive.read("log");
}

TEST(Readme, TheTwoCommandsComeFirst) {
  const std::vector<std::string> lines = readmeLines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "# swapdoc");
  EXPECT_EQ(lines[2].rfind("    make run", 0), 0u);
  EXPECT_EQ(lines[3].rfind("    make test", 0), 0u);
}

TEST(Readme, TheExamplesAreWhatTheConversionsGive) {
  const std::pair<std::string, std::string> examples[] = {
      {"<!-- example: 1 -->", "1\nIN\nOUT\nx\n"},
      {"<!-- example: 2, s, r -->", "2\ns\nr\nIN\nOUT\nx\n"},
  };
  for (const auto& [marker, answers] : examples) {
    const Example e = example(marker);
    ASSERT_FALSE(e.input.empty()) << marker;
    TemporaryDirectory drive;
    drive.write("IN", e.input);
    piped(drive, answers);
    EXPECT_EQ(textOf(drive.read("OUT")), e.output) << marker;
  }
}

TEST(Readme, TheScriptedUseWorksAsShown) {
  const std::vector<std::string> block = blockAfter("## Scripted use");
  ASSERT_EQ(block.size(), 1u);
  std::string command = block[0];
  const std::size_t program = command.find("| swapdoc");
  ASSERT_NE(program, std::string::npos);
  command.replace(program, 9, "| " + shellQuoted(swapdocBinary()));
  TemporaryDirectory drive;
  drive.write("IN.WS", example("<!-- example: 2, s, r -->").input);
  ASSERT_EQ(runShell("cd " + shellQuoted(drive.path().string()) + " && " + command), 0);
  EXPECT_NE(drive.read("log").find("\nDone!\n"), std::string::npos);
  const std::string written = drive.read("OUT.TXT");
  EXPECT_EQ(written.size() % 128, 0u);
  EXPECT_EQ(textOf(written),
            ".pa\r\nThis is <<underlined>> and <<<bold>>> text\r\nwith a hyphen.\r\n")
      << "\"r\" at the first question keeps the dot line";
}

using ReadmeScreen = TerminalRun;

TEST_F(ReadmeScreen, ThePictureIsARealRun) {
  const std::vector<std::string> picture = blockAfter("<!-- screen: 1, LETTER.TXT, LETTER.WS -->");
  ASSERT_GT(picture.size(), 10u);
  drive.write("LETTER.TXT", example("<!-- example: 1 -->").input);
  TmuxPane& pane = start();
  ASSERT_TRUE(pane.waitForText("Select:"));
  for (const char* answer : {"1", "LETTER.TXT", "LETTER.WS"}) {
    pane.type(answer);
    pane.press("Enter");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(pane.waitFor([&](const std::vector<std::string>& rows) {
    return rows.size() >= picture.size() && rows[picture.size() - 1] == picture.back();
  })) << pane.dump();
  std::vector<std::string> rows = pane.screen();
  rows.resize(picture.size());
  EXPECT_EQ(rows, picture);
}

TEST(ManualPage, RendersWithoutWarnings) {
  if (runShell("command -v man >/dev/null") != 0) GTEST_SKIP() << "man is not installed";
  TemporaryDirectory scratch;
  const std::string page = sourceDirectory() + "/doc/swapdoc.1";
  ASSERT_EQ(runShell("MANWIDTH=80 man --warnings -l " + shellQuoted(page) + " > " +
                     shellQuoted(scratch.file("out").string()) + " 2> " +
                     shellQuoted(scratch.file("err").string())),
            0);
  EXPECT_EQ(scratch.read("err"), "");
  EXPECT_NE(scratch.read("out").find("swapdoc - convert between DOS text and WordStar documents"),
            std::string::npos);
}

}  // namespace
}  // namespace swapdoc::testing
