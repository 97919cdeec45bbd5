// The command line front end on real files in a directory of its own: what
// each command line exits with, writes on standard output and standard
// error, and which files it makes.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "command_line_support.h"

namespace swapdoc::testing {
namespace {

const std::string MEMO =
    "Thi\xf3 i\xf3 \x13memo\x13 text\x8d\nwit\xe8 a hy\x1fphen.\r\n.pa\r\n\x1a";
const std::string LETTER = "Dear reader,\r\nthis paragraph\r\nends.\r\n\r\n  Indented\r\n\x1a";

using Files = std::map<std::string, std::string>;

class CommandLines : public CommandLineTest {
 protected:
  void SetUp() override {
    for (const auto& [name, bytes] : Files{{"memo.ws", MEMO},
                                           {"LETTER.TXT", LETTER},
                                           {"notes", LETTER},
                                           {"Report.Doc", LETTER},
                                           {"sub/deep.ws", MEMO}}) {
      std::filesystem::create_directories(drive.file(name).parent_path());
      drive.write(name, bytes);
    }
    std::filesystem::create_directory(drive.file("dir"));
    std::filesystem::create_directory(drive.file("text"));
  }

  // The files that are new or changed since `before`.
  std::set<std::string> madeSince(const Files& before) const {
    std::set<std::string> made;
    for (const auto& [name, bytes] : files()) {
      const auto old = before.find(name);
      if (old == before.end() || old->second != bytes) made.insert(name);
    }
    return made;
  }
};

struct Case {
  const char* what;
  std::vector<std::string> arguments;
  Files extra;  // written before the run
  int status;
  std::string errors;
  std::set<std::string> made;
};

TEST_F(CommandLines, StatusStandardErrorAndFilesMade) {
  const Case cases[] = {
      {"one file beside itself", {"to-dos", "memo.ws"}, {}, 0, "", {"memo.txt"}},
      {"names of any form, a summary for several",
       {"to-ws", "LETTER.TXT", "notes", "Report.Doc"},
       {},
       0,
       "converted 3 files\n",
       {"LETTER.WS", "notes.ws", "Report.WS"}},
      {"failing files among good ones",
       {"to-dos", "missing.ws", "memo.ws", "dir"},
       {},
       1,
       "swapdoc: missing.ws: No such file or directory\nswapdoc: dir: Is a directory\n"
       "converted 1 file, 2 failed\n",
       {"memo.txt"}},
      {"quiet: failures only",
       {"to-dos", "-q", "missing.ws", "memo.ws"},
       {},
       1,
       "swapdoc: missing.ws: No such file or directory\n",
       {"memo.txt"}},
      {"an existing output is left alone",
       {"to-dos", "memo.ws"},
       {{"memo.txt", "mine"}},
       1,
       "swapdoc: memo.txt: already exists (--force replaces it)\n",
       {}},
      {"unless forced",
       {"to-dos", "--force", "memo.ws"},
       {{"memo.txt", "mine"}},
       0,
       "",
       {"memo.txt"}},
      {"the input is not its own output",
       {"to-ws", "-f", "LETTER.TXT", "memo.ws"},
       {},
       1,
       "swapdoc: memo.ws: is the input file\nconverted 1 file, 1 failed\n",
       {"LETTER.WS"}},
      {"nor through -o",
       {"to-dos", "-f", "-o", "memo.ws", "memo.ws"},
       {},
       1,
       "swapdoc: memo.ws: is the input file\n",
       {}},
      {"nor the output of another FILE that does not exist yet",
       {"to-ws", "notes", "notes.ws"},
       {},
       1,
       "swapdoc: notes.ws: is one of the files to convert\n"
       "swapdoc: notes.ws: No such file or directory\nconverted 0 files, 2 failed\n",
       {}},
      {"one output for two FILEs",
       {"to-dos", "memo.ws", "./memo.doc"},
       {{"memo.doc", MEMO}},
       1,
       "swapdoc: ./memo.txt: is also the output of memo.ws\nconverted 1 file, 1 failed\n",
       {"memo.txt"}},
      {"into a directory",
       {"to-dos", "-d", "text", "memo.ws", "sub/deep.ws"},
       {},
       0,
       "converted 2 files\n",
       {"text/memo.txt", "text/deep.txt"}},
      {"into a directory that is not there",
       {"to-dos", "-d", "nowhere", "memo.ws"},
       {},
       1,
       "swapdoc: nowhere: No such file or directory\n",
       {}},
      {"to a name of one's own",
       {"to-dos", "-o", "text/plain", "memo.ws"},
       {},
       0,
       "",
       {"text/plain"}},
      {"an output that is a directory",
       {"to-dos", "-f", "-o", "text", "memo.ws"},
       {},
       1,
       "swapdoc: text: Is a directory\n",
       {}},
      {"a line too long for the store",
       {"to-dos", "long.ws", "memo.ws"},
       {{"long.ws", std::string(40000, 'a')}},
       1,
       "swapdoc: long.ws: Out of string space\nconverted 1 file, 1 failed\n",
       {"memo.txt"}},
      {"a usage error",
       {"--bogus"},
       {},
       2,
       "swapdoc: unknown option '--bogus'\nTry 'swapdoc --help'.\n",
       {}},
      {"a usage error after the command",
       {"to-dos", "memo.ws", "-j", "none"},
       {},
       2,
       "swapdoc: invalid number of jobs 'none'\nTry 'swapdoc --help'.\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [name, bytes] : c.extra) drive.write(name, bytes);
    const Files before = files();
    const CommandLineRun result = run(c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(madeSince(before), c.made);
    // Nothing else changed: outputs that failed left nothing behind.
    for (const auto& [name, bytes] : before) {
      if (c.made.count(name) == 0) {
        EXPECT_EQ(files().at(name), bytes) << name;
      }
    }
    for (const std::string& name : madeSince(before)) std::filesystem::remove(drive.file(name));
    for (const auto& [name, bytes] : c.extra) std::filesystem::remove(drive.file(name));
  }
}

TEST_F(CommandLines, HelpAndVersionOnStandardOutput) {
  const CommandLineRun help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("Usage: swapdoc", 0), 0u);
  EXPECT_NE(help.output.find("--mark-enhancements"), std::string::npos);
  EXPECT_EQ(help.errors, "");
  EXPECT_EQ(run({"to-dos", "-h"}).output, help.output);
  const CommandLineRun version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(std::regex_search(version.output, std::regex("^swapdoc 1\\.[0-9]+\\.[0-9]+\n")))
      << version.output;
}

TEST_F(CommandLines, StandardInputToStandardOutput) {
  paths.setStandardInput(MEMO);
  const CommandLineRun filter = run({"to-dos"});
  EXPECT_EQ(filter.status, 0);
  EXPECT_EQ(filter.errors, "");
  ASSERT_EQ(run({"to-dos", "memo.ws"}).status, 0);
  EXPECT_EQ(filter.output, drive.read("memo.txt"));
  EXPECT_EQ(filter.output.size() % 128, 0u) << "the end mark and the filler, as in a file";

  const CommandLineRun dash = run({"to-dos", "-q", "-", "memo.ws", "-f"});
  EXPECT_EQ(dash.status, 0);
  EXPECT_EQ(dash.output, filter.output + filter.output) << "FILE - goes to standard output";
  EXPECT_EQ(run({"to-dos", "-o", "-", "memo.ws"}).output,
            filter.output + filter.output + filter.output);
  EXPECT_EQ(run({"to-dos", "-o", "piped.txt"}).status, 0);
  EXPECT_EQ(drive.read("piped.txt"), filter.output);
}

TEST_F(CommandLines, AFullDiskLeavesNoPartialOutput) {
  paths.fullName = "memo.txt";
  paths.room = 0;
  const CommandLineRun full = run({"to-dos", "memo.ws", "notes"});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.errors, "swapdoc: memo.txt: Disk full\nconverted 1 file, 1 failed\n");
  EXPECT_FALSE(drive.exists("memo.txt"));
  EXPECT_TRUE(drive.exists("notes.txt")) << "the other file is still converted";
  for (const auto& [name, bytes] : files()) EXPECT_EQ(name.find(".swapdoc-"), std::string::npos);
}

TEST_F(CommandLines, TheInputThroughALinkIsNotReplaced) {
  std::filesystem::create_hard_link(drive.file("memo.ws"), drive.file("hard.txt"));
  std::filesystem::create_symlink("memo.ws", drive.file("soft.txt"));
  for (const char* link : {"hard.txt", "soft.txt"}) {
    const CommandLineRun refused = run({"to-dos", "-f", "-o", link, "memo.ws"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.errors, std::string("swapdoc: ") + link + ": is the input file\n");
  }
  EXPECT_EQ(drive.read("memo.ws"), MEMO);
  EXPECT_TRUE(std::filesystem::is_symlink(drive.file("soft.txt")));
  // Another FILE under a name of its own.
  std::filesystem::create_hard_link(drive.file("sub/deep.ws"), drive.file("memo.txt"));
  const CommandLineRun crossed = run({"to-dos", "-f", "memo.ws", "sub/deep.ws"});
  EXPECT_EQ(crossed.errors,
            "swapdoc: memo.txt: is one of the files to convert\nconverted 1 file, 1 failed\n");
  EXPECT_EQ(drive.read("sub/deep.ws"), MEMO);
}

TEST_F(CommandLines, StandardInputIsNotReplacedEither) {
  paths.setStandardInput(MEMO);
  // Standard input is a file of its own here; -o naming it is refused.
  drive.write("other.ws", MEMO);
  const CommandLineRun refused = run({"to-dos", "-f", "-o", "other.ws", "other.ws"});
  EXPECT_EQ(refused.errors, "swapdoc: other.ws: is the input file\n");
}

TEST_F(CommandLines, ProgressGoesOnlyToATerminalAndIsClearedAtTheEnd) {
  for (int i = 0; i < 40; ++i) drive.write("many" + std::to_string(i) + ".ws", MEMO);
  std::vector<std::string> arguments{"to-dos", "-j", "2"};
  for (int i = 0; i < 40; ++i) arguments.push_back("many" + std::to_string(i) + ".ws");
  const CommandLineRun plain = run(arguments);
  EXPECT_EQ(plain.errors, "converted 40 files\n");
  EXPECT_TRUE(std::none_of(plain.statusLines.begin(), plain.statusLines.end(),
                           [](const std::string& line) { return !line.empty(); }));
  arguments.push_back("-f");
  const CommandLineRun shown = run(arguments, true);
  EXPECT_EQ(shown.errors, "converted 40 files\n");
  ASSERT_FALSE(shown.statusLines.empty());
  EXPECT_EQ(shown.statusLines.back(), "") << "cleared before the summary";
  for (const std::string& line : shown.statusLines) {
    if (!line.empty()) {
      EXPECT_TRUE(std::regex_match(line, std::regex("swapdoc: [0-9]+ of 40 files, .*, many.*")))
          << line;
    }
  }
  arguments.push_back("-q");
  EXPECT_EQ(run(arguments, true).errors, "");
}

}  // namespace
}  // namespace swapdoc::testing
