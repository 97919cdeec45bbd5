// The command line of the real binary, as a shell and a user at a terminal
// meet it: exit statuses, standard streams, signals, the progress line, and
// the bash completion that is installed with it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "e2e_support.h"

namespace swapdoc::testing {
namespace {

// Runs a shell command in `drive` with $SWAPDOC naming the binary; its exit
// status.
int shellIn(const TemporaryDirectory& drive, const std::string& command) {
  // The variable is set in the same shell that runs the command, so `$SWAPDOC` expands there, in
  // subshells too. It is not exported, so a `bash` started by the command would not see it.
  return runShell("cd " + shellQuoted(drive.path().string()) +
                  " && SWAPDOC=" + shellQuoted(swapdocBinary()) + " && " + command);
}

// WordStar marks the last letter of a word by its high bit, so \xf3 is an "s" (0x73 + 0x80), and
// \x8d is a carriage return marked in the same way. The tests below rely on the 39 bytes as they
// stand: the pair of \x13 becomes the underlining, and \x1f is a soft hyphen that leaves "hyphen"
// whole in the output.
const std::string MEMO = "Thi\xf3 i\xf3 \x13memo\x13 text\x8d\nwit\xe8 a hy\x1fphen.\r\n\x1a";

TEST(CommandLine, StatusesAndStreamsAsAScriptSeesThem) {
  TemporaryDirectory drive;
  drive.write("memo.ws", MEMO);
  // The order matters, as the cases share one directory. The first `to-dos memo.ws` creates
  // memo.txt, the same command then fails because it exists, and `-n` turns that into a skip with
  // status 0. Status 2 goes with a command line that is not understood, 1 with a FILE that failed.
  const std::tuple<std::string, int, std::string> cases[] = {
      {"--bogus", 2, "swapdoc: unknown option '--bogus'\nTry 'swapdoc --help'.\n"},
      {"LETTER.TXT", 2, "swapdoc: unknown command 'LETTER.TXT'\nTry 'swapdoc --help'.\n"},
      {"--help", 0, ""},
      {"to-dos memo.ws", 0, ""},
      {"to-dos memo.ws", 1,
       "swapdoc: memo.ws: output memo.txt exists (--force replaces it, --no-clobber skips it)\n"},
      {"to-dos -n memo.ws", 0, ""},
      {"to-dos missing.ws", 1, "swapdoc: missing.ws: No such file or directory\n"},
  };
  for (const auto& [arguments, status, errors] : cases) {
    // `>` empties both files before each run, so `err` holds the messages of this case alone.
    EXPECT_EQ(shellIn(drive, "$SWAPDOC " + arguments + " > out 2> err"), status) << arguments;
    EXPECT_EQ(drive.read("err"), errors) << arguments;
  }
  // Run again because the later cases of the loop have overwritten `out`.
  EXPECT_EQ(shellIn(drive, "$SWAPDOC --help > out"), 0);
  EXPECT_EQ(drive.read("out").rfind("Usage: swapdoc", 0), 0u);
}

TEST(CommandLine, TheVersionIsTheManualPages) {
  TemporaryDirectory drive;
  ASSERT_EQ(shellIn(drive, "$SWAPDOC --version > out"), 0);
  std::ifstream page(std::string(SWAPDOC_SOURCE_DIR) + "/doc/swapdoc.1");
  std::string heading;
  std::getline(page, heading);
  std::smatch version;
  // The first line of the page must hold the name and version in double quotes; group 1 is the
  // number alone.
  ASSERT_TRUE(std::regex_search(heading, version, std::regex("\"swapdoc ([0-9.]+)\""))) << heading;
  const std::string out = drive.read("out");
  // Only the first line counts. Without any newline, npos + 1 wraps to 0 and the empty string
  // fails the comparison.
  EXPECT_EQ(out.substr(0, out.find('\n') + 1), "swapdoc " + version[1].str() + "\n");
}

TEST(CommandLine, AFilterBetweenPipes) {
  TemporaryDirectory drive;
  drive.write("memo.ws", MEMO);
  // Without a FILE the run reads standard input and writes standard output; with one it writes
  // memo.txt. Both ways must give the same bytes.
  ASSERT_EQ(shellIn(drive, "$SWAPDOC to-dos < memo.ws > piped.txt && $SWAPDOC to-dos memo.ws"), 0);
  EXPECT_EQ(drive.read("piped.txt"), drive.read("memo.txt"));
  // The status of a pipeline is that of its last command, here `cat`, so a failing swapdoc would
  // show only in the contents of unix.txt.
  ASSERT_EQ(shellIn(drive, "cat memo.ws | $SWAPDOC to-dos --unix | cat > unix.txt"), 0);
  EXPECT_EQ(drive.read("unix.txt"), "This is memo text\nwith a hyphen.\n");
  // Appending the output to the input would never end.
  EXPECT_EQ(shellIn(drive, "$SWAPDOC to-dos -o - memo.ws >> memo.ws 2> err"), 1);
  // `>>` opens memo.ws without emptying it, so the input is still whole when the run refuses it,
  // and the next check can compare it with MEMO.
  EXPECT_EQ(drive.read("err"), "swapdoc: memo.ws: standard output is the input file\n");
  EXPECT_EQ(drive.read("memo.ws"), MEMO);
}

// A conversion that waits for its input: a FIFO that is held open. While
// it is written the output is an unnamed file of the directory, which the
// process holds open.
const std::string WAITING =
    "mkfifo in && ($SWAPDOC to-ws -o out.ws < in & pid=$!; exec 3> in; printf 'abc\\r\\n' >&3; "
    "sleep 0.5; ls -a > during; ls -l /proc/$pid/fd > held; kill -TERM $pid; wait $pid; "
    "echo $? > status)";

TEST(CommandLine, ASignalRemovesTheOutputNotYetInPlace) {
  TemporaryDirectory drive;
  // The script ends with `echo`, so its own status is 0 although the conversion is killed; that
  // one's status is in the file "status".
  ASSERT_EQ(shellIn(drive, WAITING), 0);
  // The shell creates `during` before `ls` starts, which is why the listing names itself. `held`
  // and `status` come later.
  EXPECT_EQ(drive.read("during"), ".\n..\nduring\nin\n") << "nothing stands in the directory";
  // Linux shows the /proc link of a file opened without a name as its directory followed by "/#"
  // and the inode number.
  EXPECT_NE(drive.read("held").find(drive.path().string() + "/#"), std::string::npos)
      << "the output was being written:\n"
      << drive.read("held");
  // A shell reports an end by a signal as 128 + its number: 128 + 15 for SIGTERM.
  EXPECT_EQ(drive.read("status"), "143\n") << "ended by SIGTERM";
  EXPECT_FALSE(drive.exists("out.ws"));
  EXPECT_FALSE(temporaryFilesIn(drive));
}

using CommandLineOnATerminal = TerminalRun;

TEST_F(CommandLineOnATerminal, ASlowFileShowsProgressThatIsClearedAtTheEnd) {
  TmuxPane& pane =
      start(60, 10, "(printf 'abc\\r\\n'; sleep 2.5) | $SWAPDOC to-ws -o out.ws; echo status=$?");
  // Seeing the progress line first gives the later check its meaning: a line that never came would
  // also be missing at the end.
  ASSERT_TRUE(pane.waitForText("swapdoc: 0 of 1 file, 0 B, standard input")) << pane.dump();
  ASSERT_TRUE(pane.waitForText("status=0")) << pane.dump();
  for (const std::string& row : pane.screen()) EXPECT_EQ(row.find("swapdoc:"), std::string::npos);
  // Five bytes and no end mark: the zero bytes that complete the record read
  // as one more empty line, as in the dialogue.
  EXPECT_EQ(drive.read("out.ws").substr(0, 8), "abc\r\n\r\n\x1a");
}

// The input is held open by a writer that Ctrl+C does not end, so that the
// input cannot end, and the conversion complete, just as the signal comes.
TEST_F(CommandLineOnATerminal, CtrlCStopsWithNothingLeftBehind) {
  // Ctrl+C reaches the whole foreground group. A trap with a command, even `:`, keeps the shell
  // alive to print the status but is reset to the default in the programs it starts, so swapdoc
  // still ends by SIGINT. An ignored signal stays ignored across `exec`, so `sleep` goes on
  // holding the input open.
  TmuxPane& pane = start(80, 10,
                         "trap : INT; $SWAPDOC to-ws -o out.ws "
                         "< <(trap '' INT; printf 'abc\\r\\n'; exec sleep 30); echo status=$?");
  // The progress line shows that the run is under way before the key is pressed.
  ASSERT_TRUE(pane.waitForText("of 1 file")) << pane.dump();
  pane.press("C-c");
  ASSERT_TRUE(pane.waitForText("status=130")) << pane.dump();
  for (const std::string& row : pane.screen()) {
    EXPECT_EQ(row.find("swapdoc:"), std::string::npos) << "the progress line is cleared\n"
                                                       << pane.dump();
  }
  EXPECT_FALSE(drive.exists("out.ws"));
  EXPECT_FALSE(temporaryFilesIn(drive));
}

TEST_F(CommandLineOnATerminal, AWholeFolderWithLongLowerCaseNames) {
  std::filesystem::create_directory(drive.file("archive"));
  std::filesystem::create_directory(drive.file("text"));
  for (int i = 0; i < 30; ++i) {
    drive.write("archive/a_long_lower_case_document_name_" + std::to_string(i) + ".ws", MEMO);
  }
  // A directory whose name matches the glob: the one FILE that must fail among 30 that convert.
  std::filesystem::create_directory(drive.file("archive/broken.ws"));
  TmuxPane& pane = start(80, 10, "$SWAPDOC to-dos -d text/ archive/*.ws; echo status=$?");
  ASSERT_TRUE(pane.waitForText("status=1")) << pane.dump();
  const std::vector<std::string> rows = pane.screen();
  // Whole rows are compared, so remains of a longer progress line behind the message would fail
  // the test.
  EXPECT_NE(std::find(rows.begin(), rows.end(), "swapdoc: archive/broken.ws: Is a directory"),
            rows.end())
      << pane.dump();
  EXPECT_NE(std::find(rows.begin(), rows.end(), "converted 30 files, 1 failed"), rows.end())
      << pane.dump();
  EXPECT_EQ(drive.read("text/a_long_lower_case_document_name_7.txt").substr(0, 19),
            "This is memo text\r\n");
}

// The shell lines of the README's first code block after `heading`, with
// this build's swapdoc and its messages kept in `err`.
std::string readmeScript(const std::string& heading) {
  std::ifstream readme(std::string(SWAPDOC_SOURCE_DIR) + "/README.md");
  std::string line;
  // The three loops read on from where the last one stopped: to the heading, to the opening fence,
  // then through the block to the closing fence. A heading that is not found uses up the file and
  // gives an empty script, which the callers check for.
  while (std::getline(readme, line) && line != heading) {
  }
  while (std::getline(readme, line) && line.rfind("```", 0) != 0) {
  }
  std::string script;
  while (std::getline(readme, line) && line.rfind("```", 0) != 0) {
    // The installed page-break filter is the source tree's.
    const std::string installed = "/usr/share/swapdoc/";
    if (const std::size_t at = line.find(installed); at != std::string::npos) {
      line.replace(at, installed.size(), std::string(SWAPDOC_SOURCE_DIR) + "/filters/");
    }
    // `substr(7)` keeps the blank after the name, so "swapdoc info x" becomes "$SWAPDOC info x 2>>
    // err". Appending collects the messages of several commands. Only a line that begins with the
    // name is changed.
    script +=
        line.rfind("swapdoc ", 0) == 0 ? "$SWAPDOC" + line.substr(7) + " 2>> err\n" : line + "\n";
  }
  return script;
}

TEST(CommandLine, TheReadmesArchiveExampleRunsAsShown) {
  const std::string script = readmeScript("## Converting files by name");
  ASSERT_NE(script.find("$SWAPDOC to-dos"), std::string::npos) << script;
  TemporaryDirectory drive;
  std::filesystem::create_directory(drive.file("archive"));
  drive.write("archive/MEMO.WS", MEMO);
  drive.write("archive/OTHER.WS", MEMO);
  EXPECT_EQ(shellIn(drive, script), 0) << script;
  EXPECT_EQ(drive.read("err"), "converted 2 files\n");
  EXPECT_EQ(drive.read("text/MEMO.TXT").substr(0, 19), "This is memo text\r\n");
  EXPECT_TRUE(drive.exists("text/OTHER.TXT"));
}

TEST(CommandLine, TheReadmesMarkdownRecipeRunsAsShown) {
  ASSERT_TRUE(installed("pandoc")) << "pandoc is not installed: install the package pandoc";
  const std::string script = readmeScript("## Archives into Markdown");
  ASSERT_NE(script.find("$SWAPDOC to-md"), std::string::npos) << script;
  TemporaryDirectory drive;
  std::filesystem::create_directory(drive.file("archive"));
  drive.write("archive/MEMO.WS", MEMO);
  // The braces send the output of the whole script to `out`. The closing one must start a command,
  // which the newline at the end of the script's last line allows.
  EXPECT_EQ(shellIn(drive, "{\n" + script + "} > out"), 0) << script;
  EXPECT_EQ(drive.read("out"),
            "archive/MEMO.WS: WordStar 3/4 document, 39 bytes, 2 lines, 7 words, 1 page, "
            "enhancements: underline\n");
  EXPECT_EQ(drive.read("md/MEMO.MD"), "This is *memo* text with a hyphen.\n");
  EXPECT_TRUE(drive.exists("md/MEMO.docx"));
  EXPECT_NE(drive.read("MEMO.html").find("<em>memo</em>"), std::string::npos);
}

// What the installed completion offers after the words typed so far.
std::string completed(const TemporaryDirectory& drive, const std::string& script,
                      const std::string& words) {
  // This stands in for what bash does on Tab: it fills COMP_WORDS, points COMP_CWORD at the last
  // word and calls the function. "swapdoc to-" gives two words and index 1. The words are parsed
  // by bash, so '' stands for a word not yet begun. The script's path is quoted twice, once for
  // each shell that reads it.
  const std::string command =
      "bash -c " +
      shellQuoted("source " + shellQuoted(script) + "; COMP_WORDS=(" + words +
                  "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                  "_swapdoc; echo \"${COMPREPLY[*]}\"") +
      " > completed";
  // An EXPECT, since the fatal ASSERT macros can only be used in functions returning void.
  EXPECT_EQ(shellIn(drive, command), 0) << words;
  const std::string line = drive.read("completed");
  // Drops the newline of `echo`, so that no offers read as "".
  return line.substr(0, line.size() - 1);
}

TEST(CommandLine, BashCompletionIsInstalledAndCompletes) {
  TemporaryDirectory drive;
  const std::string prefix = (drive.path() / "prefix").string();
  // Installing into the temporary directory tests the script from its installed place and leaves
  // the system alone.
  ASSERT_EQ(runShell("cmake --install " + shellQuoted(SWAPDOC_BUILD_DIR) + " --prefix " +
                     shellQuoted(prefix) + " > /dev/null"),
            0);
  const std::string script = prefix + "/share/bash-completion/completions/swapdoc";
  ASSERT_TRUE(std::filesystem::exists(script));
  drive.write("memo.ws", MEMO);
  std::filesystem::create_directory(drive.file("text"));
  EXPECT_EQ(completed(drive, script, "swapdoc to-"), "to-ws to-dos to-md");
  EXPECT_EQ(completed(drive, script, "swapdoc in"), "info");
  EXPECT_EQ(completed(drive, script, "swapdoc to-md --u"), "--underline=");
  // Bash splits words at "=" by default, so an option and its value arrive as three words. The
  // form without "=" is checked further down.
  EXPECT_EQ(completed(drive, script, "swapdoc to-md --underline = s"), "span");
  EXPECT_EQ(completed(drive, script, "swapdoc info --j"), "--jobs= --json");
  EXPECT_EQ(completed(drive, script, "swapdoc info --o"), "");
  EXPECT_EQ(completed(drive, script, "swapdoc to-dos --s"), "--strip-dots");
  EXPECT_EQ(completed(drive, script, "swapdoc to-ws --s"), "");
  EXPECT_EQ(completed(drive, script, "swapdoc to-dos --output-"), "--output-dir=");
  // Only the directory begins with "t" at this point; toc.ws is added later, for the cases that
  // must leave a file out.
  EXPECT_EQ(completed(drive, script, "swapdoc to-dos -d t"), "text");
  EXPECT_EQ(completed(drive, script, "swapdoc to-dos me"), "memo.ws");
  EXPECT_EQ(completed(drive, script, "swapdoc to-dos --no"), "--no-clobber");
  EXPECT_EQ(completed(drive, script, "swapdoc to-ws --k"), "--keep-date");
  // The comparison is of the joined list, so the order of the offers counts as well as their
  // names. A new option has to be added here in its place.
  EXPECT_EQ(completed(drive, script, "swapdoc to-ws -"),
            "--output= --output-dir= --force --no-clobber --keep-date --jobs= --quiet "
            "--recursive --all --verbose --files0-from= --unix --from= --width= --emphasis= "
            "--help --version -o -d -f -n -k -j -q -r -v -h -V");
  EXPECT_EQ(completed(drive, script, "swapdoc to-md -"),
            "--output= --output-dir= --force --no-clobber --keep-date --jobs= --quiet "
            "--recursive --all --verbose --files0-from= --strip-dots --underline= --no-headings "
            "--comments --markdown= --help --version -o -d -f -n -k -j -q -r -v -h -V");
  EXPECT_EQ(completed(drive, script, "swapdoc info -"),
            "--jobs= --quiet --json --recursive --files0-from= --help --version -j -q -r -h -V");
  // Under -r the FILEs offered are directories: toc.ws is not.
  drive.write("toc.ws", MEMO);
  EXPECT_EQ(completed(drive, script, "swapdoc to-md -r t"), "text");
  EXPECT_EQ(completed(drive, script, "swapdoc to-md -nr t"), "text");
  EXPECT_EQ(completed(drive, script, "swapdoc info --recursive t"), "text");
  EXPECT_EQ(completed(drive, script, "swapdoc to-md --files0-from = me"), "memo.ws");
  // In a cluster the last letter decides: `-rd` and `-nkd` wait for the directory of `-d`, as
  // `-qo` below waits for a file.
  EXPECT_EQ(completed(drive, script, "swapdoc to-md -rd t"), "text");
  EXPECT_EQ(completed(drive, script, "swapdoc to-md -nkd t"), "text");
  EXPECT_EQ(completed(drive, script, "swapdoc to-md --underline s"), "span");
  EXPECT_EQ(completed(drive, script, "swapdoc to-ws --emphasis i"), "italic");
  // A number has no list to choose from, so nothing is offered, not even file names; `-j` below is
  // the same.
  EXPECT_EQ(completed(drive, script, "swapdoc to-ws --width ''"), "");
  EXPECT_EQ(completed(drive, script, "swapdoc to-md --markdown c"), "commonmark");
  EXPECT_EQ(completed(drive, script, "swapdoc to-dos -fd t"), "text");
  EXPECT_EQ(completed(drive, script, "swapdoc to-dos -qo me"), "memo.ws");
  EXPECT_EQ(completed(drive, script, "swapdoc to-dos -j ''"), "");
  drive.write("-odd.ws", MEMO);
  EXPECT_EQ(completed(drive, script, "swapdoc to-dos -- -"), "-odd.ws") << "no option after --";
  // After `--` even "--f" is the start of a file name, and no file here begins so.
  EXPECT_EQ(completed(drive, script, "swapdoc to-dos -- a.ws --f"), "");
}

}  // namespace
}  // namespace swapdoc::testing
