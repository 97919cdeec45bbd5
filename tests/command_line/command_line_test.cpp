// The command line front end on real files in a directory of its own: what
// each command line exits with, writes on standard output and standard
// error, and which files it makes.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>

#include <fcntl.h>
#include <sys/stat.h>

#include "command_line_support.h"
#include "support/temporaries_parameter.h"

namespace swapdoc::testing {
namespace {

const std::string MEMO =
    "Thi\xf3 i\xf3 \x13memo\x13 text\x8d\nwit\xe8 a hy\x1fphen.\r\n.pa\r\n\x1a";
const std::string LETTER = "Dear reader,\r\nthis paragraph\r\nends.\r\n\r\n  Indented\r\n\x1a";

using Files = std::map<std::string, std::string>;

using Temporaries = host::LinuxPaths::Temporaries;

// Every test twice: outputs unnamed until in place, and temporary files by
// name, as a file system without unnamed files has them.
class CommandLines : public CommandLineTest, public ::testing::WithParamInterface<Temporaries> {
 protected:
  CommandLines() : CommandLineTest(GetParam()) {}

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

TEST_P(CommandLines, StatusStandardErrorAndFilesMade) {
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
       "swapdoc: memo.ws: output memo.txt exists (--force replaces it, --no-clobber skips it)\n",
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
       "swapdoc: memo.ws: output memo.ws is the input file\nconverted 1 file, 1 failed\n",
       {"LETTER.WS"}},
      {"nor through -o",
       {"to-dos", "-f", "-o", "memo.ws", "memo.ws"},
       {},
       1,
       "swapdoc: memo.ws: output memo.ws is the input file\n",
       {}},
      {"nor the output of another FILE that does not exist yet",
       {"to-ws", "notes", "notes.ws"},
       {},
       1,
       "swapdoc: notes: output notes.ws is one of the files to convert\n"
       "swapdoc: notes.ws: No such file or directory\nconverted 0 files, 2 failed\n",
       {}},
      {"one output for two FILEs",
       {"to-dos", "memo.ws", "./memo.doc"},
       {{"memo.doc", MEMO}},
       1,
       "swapdoc: ./memo.doc: output ./memo.txt is also the output of memo.ws\n"
       "converted 1 file, 1 failed\n",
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
       "swapdoc: output directory nowhere: No such file or directory\n",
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
       "swapdoc: memo.ws: output text is a directory\n",
       {}},
      {"a line too long for the store",
       {"to-dos", "long.ws", "memo.ws"},
       {{"long.ws", std::string(40000, 'a')}},
       1,
       "swapdoc: long.ws: Out of string space\nconverted 1 file, 1 failed\n",
       {"memo.txt"}},
      {"no clobber: an existing output skips its FILE",
       {"to-dos", "-n", "memo.ws", "notes"},
       {{"memo.txt", "mine"}},
       0,
       "converted 1 file, 1 skipped\n",
       {"notes.txt"}},
      {"no clobber for one FILE: nothing to say",
       {"to-dos", "--no-clobber", "memo.ws"},
       {{"memo.txt", "mine"}},
       0,
       "",
       {}},
      {"skipped and failed",
       {"to-dos", "-n", "memo.ws", "missing.ws", "notes"},
       {{"memo.txt", "mine"}},
       1,
       "swapdoc: missing.ws: No such file or directory\nconverted 1 file, 1 skipped, 1 failed\n",
       {"notes.txt"}},
      {"an output that cannot be made",
       {"to-dos", "-o", "nowhere/plain", "memo.ws"},
       {},
       1,
       "swapdoc: memo.ws: output nowhere/plain: No such file or directory\n",
       {}},
      {"to-md: an existing output is left alone",
       {"to-md", "memo.ws"},
       {{"memo.md", "mine"}},
       1,
       "swapdoc: memo.ws: output memo.md exists (--force replaces it, --no-clobber skips it)\n",
       {}},
      {"to-md: no clobber skips the FILE whose .md exists",
       {"to-md", "-n", "memo.ws", "sub/deep.ws"},
       {{"memo.md", "mine"}},
       0,
       "converted 1 file, 1 skipped\n",
       {"sub/deep.md"}},
      {"to-md: into a directory",
       {"to-md", "-d", "text", "memo.ws", "sub/deep.ws"},
       {},
       0,
       "converted 2 files\n",
       {"text/memo.md", "text/deep.md"}},
      {"to-md: an output that is a directory",
       {"to-md", "-f", "-o", "text", "memo.ws"},
       {},
       1,
       "swapdoc: memo.ws: output text is a directory\n",
       {}},
      {"to-md: the input is not its own output",
       {"to-md", "-f", "-o", "memo.ws", "memo.ws"},
       {},
       1,
       "swapdoc: memo.ws: output memo.ws is the input file\n",
       {}},
      {"to-md: names quoted in messages",
       {"to-md", "e\x1bsc.ws", "bad\xff.ws"},
       {{"e\x1bsc.ws", MEMO}, {"e\x1bsc.md", "there"}},
       1,
       "swapdoc: 'e'$'\\033''sc.ws': output 'e'$'\\033''sc.md' exists (--force replaces it, "
       "--no-clobber skips it)\n"
       "swapdoc: 'bad'$'\\377''.ws': No such file or directory\nconverted 0 files, 2 failed\n",
       {}},
      {"to-md: options by their prefixes",
       {"to-md", "--underl=span", "--str", "--no-c", "--k", "memo.ws"},
       {},
       0,
       "",
       {"memo.md"}},
      {"to-md: a prefix of several options",
       {"to-md", "--o", "x", "memo.ws"},
       {},
       2,
       "swapdoc: option '--o' is ambiguous; possibilities: '--output' '--output-dir'\n"
       "Try 'swapdoc --help'.\n",
       {}},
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

// After a command, the help is that command's: its usage, then its own
// options before those it shares; none that it does not take.
TEST_P(CommandLines, ACommandsHelpShowsItsOwnOptionsFirst) {
  struct HelpCase {
    std::vector<std::string> arguments;
    std::string usage;
    std::vector<std::string> own;   // in this order, before the shared ones
    std::vector<std::string> none;  // options the command does not take
  };
  const HelpCase cases[] = {
      {{"to-ws", "--help"},
       "Usage: swapdoc to-ws ",
       {"--unix", "--from=FORMAT", "--width=N", "--emphasis=underline"},
       {"--strip-dots", "--json"}},
      {{"to-dos", "-h"},
       "Usage: swapdoc to-dos ",
       {"--unix", "--strip-dots", "--mark-enhancements"},
       {"--underline", "--json"}},
      {{"to-md", "memo.ws", "--he"},
       "Usage: swapdoc to-md ",
       {"--strip-dots", "--underline=span"},
       {"--unix", "--json", "--mark-enhancements"}},
      {{"info", "--help"}, "Usage: swapdoc info ", {"--json"}, {"--output", "--force", "--unix"}},
  };
  for (const HelpCase& c : cases) {
    const CommandLineRun help = run(c.arguments);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind(c.usage, 0), 0u) << help.output;
    // to-ws has a second usage, the one that reads other formats.
    const std::size_t other = help.output.find("  or:");
    if (c.arguments[0] == "to-ws") {
      EXPECT_EQ(help.output.find("  or:  swapdoc to-ws --from=FORMAT"), other) << help.output;
      EXPECT_EQ(help.output.find("  or:", other + 1), std::string::npos) << help.output;
    } else {
      EXPECT_EQ(other, std::string::npos) << "one usage: " << c.usage;
    }
    std::size_t at = 0;
    for (const std::string& option : c.own) {
      const std::size_t found = help.output.find(option, at);
      EXPECT_NE(found, std::string::npos) << option << " in " << c.usage;
      at = found == std::string::npos ? at : found;
    }
    EXPECT_LT(at, help.output.find("--jobs")) << c.usage << "'s own options first";
    EXPECT_NE(help.output.find("--quiet"), std::string::npos);
    for (const std::string& option : c.none) {
      EXPECT_EQ(help.output.find(option), std::string::npos) << option << " in " << c.usage;
    }
  }
}

// A FILE cut short, or written to, while it is read fails at its end as tar
// reports it, and its output is not put in place; the other FILEs convert.
TEST_P(CommandLines, AFileThatChangesAsItIsReadFailsWithNoOutput) {
  for (const bool cut : {true, false}) {
    std::string text;
    for (int line = 0; line < 8000; ++line) text += "line " + std::to_string(line) + "\r\n";
    drive.write("big.ws", text);
    int reads = 0;
    paths.beforeRead = [&] {
      if (reads++ != 1) return;
      const int fd = ::open(drive.file("big.ws").c_str(), O_WRONLY);
      if (cut) {
        EXPECT_EQ(::ftruncate(fd, 70000), 0);
      } else {
        EXPECT_EQ(::pwrite(fd, "LINE", 4, 100), 4);
      }
      ::close(fd);
    };
    const CommandLineRun result = run({"to-dos", "-f", "big.ws", "memo.ws"});
    paths.beforeRead = nullptr;
    EXPECT_EQ(result.status, 1) << cut;
    EXPECT_EQ(result.errors,
              "swapdoc: big.ws: file changed as it was read\n"
              "converted 1 file, 1 failed\n")
        << cut;
    EXPECT_FALSE(drive.exists("big.txt")) << cut;
    EXPECT_TRUE(drive.exists("memo.txt"));
  }
}

TEST_P(CommandLines, HelpAndVersionOnStandardOutput) {
  const CommandLineRun help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("Usage: swapdoc", 0), 0u);
  EXPECT_NE(help.output.find("--mark-enhancements"), std::string::npos);
  EXPECT_EQ(help.errors, "");
  const CommandLineRun version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(std::regex_search(version.output, std::regex("^swapdoc 1\\.[0-9]+\\.[0-9]+\n")))
      << version.output;
}

TEST_P(CommandLines, StandardInputToStandardOutput) {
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

TEST_P(CommandLines, AFullDiskLeavesNoPartialOutput) {
  paths.fullName = "memo.txt";
  paths.room = 0;
  const CommandLineRun full = run({"to-dos", "memo.ws", "notes"});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.errors,
            "swapdoc: memo.ws: output memo.txt: Disk full\nconverted 1 file, 1 failed\n");
  EXPECT_FALSE(drive.exists("memo.txt"));
  EXPECT_TRUE(drive.exists("notes.txt")) << "the other file is still converted";
  for (const auto& [name, bytes] : files()) EXPECT_EQ(name.find(".swapdoc-"), std::string::npos);
}

// What stands at memo.ws's output, made by `make` in the drive.
struct StandingOutput {
  const char* what;
  std::function<void(const TemporaryDirectory&, const std::string& output)> make;
  std::string words;  // after "swapdoc: memo.ws: output OUTPUT "
};

// -f meets each with a refusal; -n leaves it untouched and skips the FILE.
TEST_P(CommandLines, AnOutputIsNeverWrittenThroughALinkNorOverWhatIsNoFile) {
  using std::filesystem::create_hard_link;
  using std::filesystem::create_symlink;
  const StandingOutput cases[] = {
      {"a link to another file",
       [](const TemporaryDirectory& d, const std::string& o) {
         d.write("target.txt", "theirs");
         create_symlink("target.txt", d.file(o));
       },
       "is a symbolic link"},
      {"a link to nothing",
       [](const TemporaryDirectory& d, const std::string& o) {
         create_symlink("nowhere.txt", d.file(o));
       },
       "is a symbolic link"},
      {"a link to the input",
       [](const TemporaryDirectory& d, const std::string& o) {
         create_symlink("memo.ws", d.file(o));
       },
       "is a symbolic link"},
      {"a hard link to the input",
       [](const TemporaryDirectory& d, const std::string& o) {
         create_hard_link(d.file("memo.ws"), d.file(o));
       },
       "is the input file"},
      {"a hard link to another FILE",
       [](const TemporaryDirectory& d, const std::string& o) {
         create_hard_link(d.file("sub/deep.ws"), d.file(o));
       },
       "is one of the files to convert"},
      {"a FIFO",
       [](const TemporaryDirectory& d, const std::string& o) {
         ASSERT_EQ(::mkfifo(d.file(o).c_str(), 0644), 0);
       },
       "is not a regular file"},
      {"a directory",
       [](const TemporaryDirectory& d, const std::string& o) {
         std::filesystem::create_directory(d.file(o));
       },
       "is a directory"},
  };
  const std::pair<std::string, std::string> commands[] = {{"to-dos", ".txt"}, {"to-md", ".md"}};
  for (const StandingOutput& c : cases) {
    for (const auto& [command, extension] : commands) {
      for (const char* option : {"-f", "-n"}) {
        SCOPED_TRACE(std::string(c.what) + " " + command + " " + option);
        const std::string output = "memo" + extension;
        c.make(drive, output);
        const auto before = std::filesystem::symlink_status(drive.file(output)).type();
        const Files files = CommandLines::files();
        const CommandLineRun refused = run({command, option, "memo.ws", "sub/deep.ws"});
        // -n skips an output of any kind, but never one that is a FILE.
        const bool file =
            c.words == "is the input file" || c.words == "is one of the files to convert";
        if (std::string(option) == "-n" && !file) {
          EXPECT_EQ(refused.status, 0);
          EXPECT_EQ(refused.errors, "converted 1 file, 1 skipped\n");
        } else {
          EXPECT_EQ(refused.status, 1);
          EXPECT_EQ(refused.errors, "swapdoc: memo.ws: output " + output + " " + c.words +
                                        "\nconverted 1 file, 1 failed\n");
        }
        EXPECT_EQ(std::filesystem::symlink_status(drive.file(output)).type(), before);
        std::filesystem::remove(drive.file("sub/deep" + extension));
        EXPECT_EQ(CommandLines::files(), files) << "nothing else written or changed";
        std::filesystem::remove(drive.file(output));
        std::filesystem::remove(drive.file("target.txt"));
      }
    }
  }
}

TEST_P(CommandLines, ADeviceIsNoOutputEither) {
  const CommandLineRun refused = run({"to-dos", "-f", "-o", "/dev/null", "memo.ws"});
  EXPECT_EQ(refused.errors, "swapdoc: memo.ws: output /dev/null is not a regular file\n");
  EXPECT_EQ(run({"to-dos", "-o", "-", "memo.ws"}).status, 0) << "standard output is the way";
}

TEST_P(CommandLines, StandardInputIsNotReplacedEither) {
  paths.setStandardInput(MEMO);
  // Standard input is a file of its own here; -o naming it is refused.
  drive.write("other.ws", MEMO);
  const CommandLineRun refused = run({"to-dos", "-f", "-o", "other.ws", "other.ws"});
  EXPECT_EQ(refused.errors, "swapdoc: other.ws: output other.ws is the input file\n");
}

TEST_P(CommandLines, ProgressGoesOnlyToATerminalAndIsClearedAtTheEnd) {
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

namespace swapdoc::testing {
namespace {

INSTANTIATE_TEST_SUITE_P(Temporaries, CommandLines, everyTemporaries());

unsigned modeOf(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

TEST_P(CommandLines, AnOutputHasItsInputsPermissionsButNoSetIdBits) {
  const std::pair<unsigned, unsigned> cases[] = {{0600, 0600}, {0640, 0640},  {0755, 0755},
                                                 {0444, 0444}, {04755, 0755}, {02750, 0750},
                                                 {01777, 0777}};
  for (const auto& [input, output] : cases) {
    for (const auto& [command, made] :
         {std::pair{"to-dos", "private.txt"}, {"to-md", "private.md"}}) {
      for (const bool replacing : {false, true}) {
        SCOPED_TRACE(std::to_string(input) + " " + command +
                     (replacing ? " over an output there" : ""));
        drive.write("private.ws", MEMO);
        ASSERT_EQ(::chmod(drive.file("private.ws").c_str(), input), 0);
        if (replacing) {
          drive.write(made, "old");
          ASSERT_EQ(::chmod(drive.file(made).c_str(), 0666), 0);
        }
        ASSERT_EQ(run({command, "-f", "private.ws"}).status, 0);
        EXPECT_EQ(modeOf(drive.file(made)), output);
        std::filesystem::remove(drive.file(made));
        std::filesystem::remove(drive.file("private.ws"));
      }
    }
  }
}

TEST_P(CommandLines, AnOutputOfStandardInputHasANewFilesPermissions) {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  paths.setStandardInput(MEMO);
  ASSERT_EQ(::chmod(drive.file("memo.ws").c_str(), 0600), 0);
  ASSERT_EQ(run({"to-dos", "-o", "piped.txt"}).status, 0);
  EXPECT_EQ(modeOf(drive.file("piped.txt")), 0666 & ~mask);
}

struct timespec modifiedAt(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0);
  return status.st_mtim;
}

TEST_P(CommandLines, KeepDateGivesEachOutputItsInputsModificationTime) {
  const struct timespec times[2] = {{1000000000, 5}, {981158400, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, drive.file("memo.ws").c_str(), times, 0), 0);
  ASSERT_EQ(::utimensat(AT_FDCWD, drive.file("notes").c_str(), times, 0), 0);
  ASSERT_EQ(run({"to-dos", "-k", "memo.ws"}).status, 0);
  ASSERT_EQ(run({"to-ws", "notes", "--keep-date", "-q", "LETTER.TXT"}).status, 0);
  ASSERT_EQ(run({"to-md", "memo.ws", "--k"}).status, 0);
  for (const char* output : {"memo.txt", "notes.ws", "memo.md"}) {
    const struct timespec kept = modifiedAt(drive.file(output));
    EXPECT_EQ(kept.tv_sec, 981158400) << output;
    EXPECT_EQ(kept.tv_nsec, 123456789) << output;
  }
  ASSERT_EQ(run({"to-dos", "-f", "memo.ws"}).status, 0);
  EXPECT_GT(modifiedAt(drive.file("memo.txt")).tv_sec, 981158400) << "without -k: now";
}

TEST_P(CommandLines, NoClobberGoesOnWhereARunStopped) {
  std::vector<std::string> arguments{"to-dos", "-q", "-j", "3"};
  for (int i = 0; i < 12; ++i) {
    drive.write("part" + std::to_string(i) + ".ws", MEMO + std::to_string(i));
    arguments.push_back("part" + std::to_string(i) + ".ws");
  }
  ASSERT_EQ(run(arguments).status, 0);
  const Files whole = files();
  for (int i = 0; i < 12; i += 3)
    std::filesystem::remove(drive.file("part" + std::to_string(i) + ".txt"));
  drive.write("part1.txt", "kept as it was");
  arguments[1] = "-n";
  const CommandLineRun resumed = run(arguments);
  EXPECT_EQ(resumed.status, 0);
  EXPECT_EQ(resumed.errors, "converted 4 files, 8 skipped\n");
  Files expected = whole;
  expected["part1.txt"] = "kept as it was";
  EXPECT_EQ(files(), expected);
}

TEST_P(CommandLines, MessagesNameTheFileAsGivenAndQuoteWhatCannotBeShown) {
  drive.write("nl\nname.ws", std::string(40000, 'a'));
  drive.write("e\x1bsc.ws", MEMO);
  drive.write("e\x1bsc.txt", "there");
  drive.write("caf\xc3\xa9.ws", std::string(40000, 'a'));
  drive.write("bad\xff.ws", std::string(40000, 'a'));
  const CommandLineRun result =
      run({"to-dos", "nl\nname.ws", "e\x1bsc.ws", "caf\xc3\xa9.ws", "bad\xff.ws", "it's\n"});
  EXPECT_EQ(result.errors,
            "swapdoc: 'nl'$'\\n''name.ws': Out of string space\n"
            "swapdoc: 'e'$'\\033''sc.ws': output 'e'$'\\033''sc.txt' exists (--force replaces it, "
            "--no-clobber skips it)\n"
            "swapdoc: caf\xc3\xa9.ws: Out of string space\n"
            "swapdoc: 'bad'$'\\377''.ws': Out of string space\n"
            "swapdoc: 'it'\\''s'$'\\n': No such file or directory\n"
            "converted 0 files, 5 failed\n");
}

TEST_P(CommandLines, OneFileIsConvertedOnTheCallingThreadSeveralOnWorkers) {
  const std::thread::id caller = std::this_thread::get_id();
  ASSERT_EQ(run({"to-dos", "memo.ws"}).status, 0);
  EXPECT_EQ(paths.readers, std::set<std::thread::id>{caller});
  paths.readers.clear();
  ASSERT_EQ(run({"to-dos", "-f", "-j", "1", "memo.ws", "sub/deep.ws"}).status, 0);
  EXPECT_EQ(paths.readers.size(), 1u);
  EXPECT_EQ(paths.readers.count(caller), 0u);
}

// A limit of a few open inputs at once: a file that finds none free waits
// for another to end, and the jobs go down to what the limit allows.
TEST_P(CommandLines, AFileShortOfDescriptorsWaitsForAnother) {
  std::vector<std::string> arguments{"to-dos", "-q", "-j", "20"};
  for (int i = 0; i < 60; ++i) {
    drive.write("doc" + std::to_string(i) + ".ws", MEMO);
    arguments.push_back("doc" + std::to_string(i) + ".ws");
  }
  paths.mostOpenInputs = 3;
  const CommandLineRun limited = run(arguments);
  EXPECT_EQ(limited.status, 0);
  EXPECT_EQ(limited.errors, "");
  for (int i = 0; i < 60; ++i) EXPECT_TRUE(drive.exists("doc" + std::to_string(i) + ".txt")) << i;
  paths.mostOpenInputs = 0;
  arguments[1] = "-f";
  const CommandLineRun none = run(arguments);
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.errors.substr(0, none.errors.find('\n') + 1),
            "swapdoc: doc0.ws: Too many open files\n")
      << "failing alone, a file fails";
  EXPECT_NE(none.errors.find("converted 0 files, 60 failed\n"), std::string::npos);
}

}  // namespace
}  // namespace swapdoc::testing
