// What the README shows and tells a newcomer to type, checked against real
// runs so that it stays true.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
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

// The refused answer of the example takes the next line, as the README tells:
// the old OUT.WS converted into `x`, and the input ending at the menu.
TEST(Readme, TheRefusedAnswerExampleFallsBehindAsTold) {
  const std::vector<std::string> block = blockAfter("<!-- example: a refused answer -->");
  ASSERT_EQ(block.size(), 2u);
  std::string command = block[0] + " && " + block[1];
  const std::size_t program = command.find("| swapdoc");
  ASSERT_NE(program, std::string::npos);
  command.replace(program, 9, "| " + shellQuoted(swapdocBinary()));
  TemporaryDirectory drive;
  drive.write("OUT.WS", "an earlier run's text\r\n");
  runShell("cd " + shellQuoted(drive.path().string()) + " && " + command + "; echo $? > status");
  EXPECT_EQ(drive.read("status"), "130\n");
  const std::string log = drive.read("log");
  EXPECT_NE(log.find("file to convert:PIPE.TXT\n ===Filespec Error===\nfile to convert:OUT.WS\n"
                     "Convert to file:x\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Select:\n*Break*\n"), std::string::npos) << log;
  ASSERT_TRUE(drive.exists("x"));
  EXPECT_EQ(drive.read("x").rfind("an earlier run's text\r\n", 0), 0u);
}

// The packages named in the table row for `command`, with "the first row's"
// standing for those of the first row.
std::set<std::string> packagesInTable(const std::string& command) {
  const std::vector<std::string> lines = readmeLines();
  auto row = std::find(lines.begin(), lines.end(), "<!-- packages -->");
  std::set<std::string> first;
  std::set<std::string> found;
  bool firstRow = true;
  for (row += row == lines.end() ? 0 : 3; row < lines.end() && row->rfind("| ", 0) == 0; ++row) {
    const std::size_t middle = row->find(" | ", 2);
    std::string needs = row->substr(middle + 3, row->size() - middle - 5);
    std::set<std::string> packages = firstRow ? std::set<std::string>{} : first;
    for (std::size_t at = 0; (at = needs.find(" and ")) != std::string::npos;) {
      needs.replace(at, 5, ", ");
    }
    std::istringstream items(needs);
    for (std::string item; std::getline(items, item, ',');) {
      item.erase(0, item.find_first_not_of(' '));
      if (!item.empty() && item != "the first row's") packages.insert(item);
    }
    if (firstRow) first = packages;
    firstRow = false;
    if (row->find("`" + command + "`") != std::string::npos) found = packages;
  }
  return found;
}

std::set<std::string> packagesChecked(const std::string& options) {
  TemporaryDirectory scratch;
  runShell(shellQuoted(sourceDirectory() + "/tools/ensure-deps.sh") + " --list " + options + " > " +
           shellQuoted(scratch.file("list").string()));
  std::istringstream lines(scratch.read("list"));
  std::set<std::string> packages;
  for (std::string line; std::getline(lines, line);) packages.insert(line);
  return packages;
}

TEST(Readme, EachCommandNeedsWhatItsRowSays) {
  const std::pair<std::string, std::string> commands[] = {
      {"make", ""},
      {"make run", ""},
      {"make install", ""},
      {"make bench", ""},
      {"make test", "--test"},
      {"make check", "--test"},
      {"make package", "--package"},
      {"make lint", "--lint"},
  };
  for (const auto& [command, options] : commands) {
    const std::set<std::string> checked = packagesChecked(options);
    ASSERT_FALSE(checked.empty()) << command;
    EXPECT_EQ(packagesInTable(command), checked) << command;
  }
}

// What the README says fills the last record: zero bytes in a file of one
// record, otherwise what the record before it held (its example).
TEST(Readme, TheLastRecordIsFilledAsItSays) {
  const std::pair<std::string, std::string> cases[] = {
      {"ab\r\n\x1a", "ab\r\n\x1a" + std::string(123, '\0')},
      {std::string(126, 'x') + "\r\ny\r\n\x1a",
       std::string(126, 'x') + "\x8d\ny\r\n\x1a" + std::string(122, 'x') + "\x8d\n"},
  };
  for (const auto& [input, output] : cases) {
    TemporaryDirectory drive;
    drive.write("IN.TXT", input);
    ASSERT_EQ(runShell("cd " + shellQuoted(drive.path().string()) + " && " +
                       shellQuoted(swapdocBinary()) + " to-ws IN.TXT"),
              0);
    EXPECT_EQ(drive.read("IN.WS"), output) << ::testing::PrintToString(input);
  }
}

TEST(Readme, NamesOnOtherDrivesAndPortsAreFilespecErrors) {
  TemporaryDirectory drive;
  drive.write("IN", "one\r\n\x1a");
  const std::string log =
      piped(drive, "1\nA:IN\nLPT1:\nCOM1:\nCAS1:\nIN\nD:OUT\nLPT3:\nCOM2:\nOUT\nx\n");
  for (const char* answer : {"A:IN", "LPT1:", "COM1:", "CAS1:"}) {
    EXPECT_NE(log.find(std::string("file to convert:") + answer + "\n ===Filespec Error===\n"),
              std::string::npos)
        << answer << "\n"
        << log;
  }
  for (const char* answer : {"D:OUT", "LPT3:", "COM2:"}) {
    EXPECT_NE(log.find(std::string("Convert to file:") + answer + "\n===Filespec Error===\n"),
              std::string::npos)
        << answer << "\n"
        << log;
  }
  EXPECT_NE(log.find("\nDone!\n"), std::string::npos) << log;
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
  ASSERT_TRUE(installed("man")) << "man is not installed: install the package man-db";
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

// A line of roff as it prints: \e is a backslash, \- a minus sign.
std::string unescaped(const std::string& line) {
  std::string text;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      ++i;
      text += line[i] == 'e' ? '\\' : line[i];
    } else {
      text += line[i];
    }
  }
  return text;
}

// The command blocks of the manual page's EXAMPLES, as a shell reads them.
std::vector<std::string> manualExamples() {
  std::ifstream in(sourceDirectory() + "/doc/swapdoc.1");
  std::vector<std::string> blocks;
  bool examples = false;
  std::string* block = nullptr;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(".SH", 0) == 0) examples = line == ".SH EXAMPLES";
    if (!examples) continue;
    if (line == ".nf") {
      block = &blocks.emplace_back();
    } else if (line == ".fi") {
      block = nullptr;
    } else if (block != nullptr) {
      *block += unescaped(line) + "\n";
    }
  }
  return blocks;
}

TEST(ManualPage, TheExamplesRunAsShown) {
  const std::vector<std::string> blocks = manualExamples();
  ASSERT_EQ(blocks.size(), 5u);
  TemporaryDirectory drive;
  drive.write("LETTER.WS", example("<!-- example: 2, s, r -->").input);
  drive.write("notes.txt", "Caf\xc3\xa9 au lait\nsecond line\n  next paragraph\n");
  std::filesystem::create_directories(drive.file("archive/DISK1"));
  drive.write("archive/DISK1/MEMO.WS", example("<!-- example: 2, s, r -->").input);
  for (const std::string& block : blocks) {
    std::string commands = block;
    // The program wherever a command of the block names it.
    for (std::size_t at = 0; (at = commands.find("swapdoc ", at)) != std::string::npos; ++at) {
      if (at > 0 && commands[at - 1] != ' ' && commands[at - 1] != '\n') continue;
      commands.replace(at, 7, shellQuoted(swapdocBinary()));
    }
    ASSERT_EQ(runShell("cd " + shellQuoted(drive.path().string()) + " && " + commands), 0) << block;
  }
  EXPECT_NE(drive.read("log").find("\nDone!\n"), std::string::npos) << "the dialogue's run";
  EXPECT_EQ(textOf(drive.read("LETTER.TXT")),
            ".pa\r\nThis is <<underlined>> and <<<bold>>> text\r\nwith a hyphen.\r\n");
  // Exactly as its DOS twin would: no empty line more at the end.
  EXPECT_EQ(textOf(drive.read("NOTES.WS")),
            "Caf\x82 au lait\x8d\nsecond line\r\n  next paragraph\r\n");
  // The archive's: the whole tree, a list of its disks, the names a find gives.
  EXPECT_TRUE(drive.exists("md/archive/DISK1/MEMO.MD"));
  EXPECT_TRUE(drive.exists("md/DISK1/MEMO.MD"));
  EXPECT_TRUE(drive.exists("md/MEMO.MD"));
}

std::string wholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One licence, one copyright line, wherever they are stated: LICENSE, the
// package's copyright file (made from it), --version and the manual page.
TEST(Licence, EveryPlaceStatesTheSameMitLicence) {
  const std::string licence = wholeFile(sourceDirectory() + "/LICENSE");
  EXPECT_EQ(licence.rfind("MIT License\n\nCopyright (c) 2026 the swapdoc authors\n\n", 0), 0u);
  const std::string copyright = wholeFile(SWAPDOC_BUILD_DIR "/doc/copyright");
  EXPECT_EQ(copyright.rfind(
                "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0),
            0u)
      << copyright;
  EXPECT_NE(copyright.find("\nFiles: *\nCopyright: 2026 the swapdoc authors\nLicense: Expat\n"),
            std::string::npos)
      << copyright;
  EXPECT_NE(copyright.find("\n Permission is hereby granted, free of charge,"), std::string::npos);

  TemporaryDirectory drive;
  ASSERT_EQ(runShell(shellQuoted(swapdocBinary()) + " --version > " +
                     shellQuoted(drive.file("version").string())),
            0);
  const std::string terms =
      "License MIT: <https://opensource.org/licenses/MIT>.\n"
      "This is free software: you are free to change and redistribute it.\n"
      "There is NO WARRANTY, to the extent permitted by law.\n";
  EXPECT_NE(drive.read("version").find("\nCopyright (C) 2026 the swapdoc authors\n" + terms),
            std::string::npos)
      << drive.read("version");
  const std::string page = wholeFile(sourceDirectory() + "/doc/swapdoc.1");
  // In roff: no hyphen breaks the address, and each sentence of the first
  // two starts a line.
  std::string pageTerms = terms;
  pageTerms.insert(pageTerms.find('<'), "\\%");
  pageTerms.insert(pageTerms.find('\n') + 1, ".br\n");
  EXPECT_NE(
      page.find(".SH COPYRIGHT\nCopyright \\(co 2026 the swapdoc authors.\n.br\n" + pageTerms),
      std::string::npos);
}

}  // namespace
}  // namespace swapdoc::testing
