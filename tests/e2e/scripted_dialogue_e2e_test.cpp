// The dialogue run by scripts: answers from a pipe, the screen as plain text
// or on a terminal, and several runs at once on one output file.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "pty_run.h"

namespace swapdoc::testing {
namespace {

// No key of the help screens, menus or questions.
constexpr char LONG_KEY = '@';
constexpr std::size_t LONG_LINE = 100 * 1024;

std::size_t countOf(const std::string& text, char c) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

std::string pipedRun(const TemporaryDirectory& drive, const std::string& answers) {
  drive.write("answers", answers);
  runShell("cd " + shellQuoted(drive.path().string()) + " && timeout 20 " +
           shellQuoted(swapdocBinary()) + " < answers > log; echo $? > status");
  return drive.read("log");
}

// A line far longer than an answer, at each question in turn, is refused
// whole as soon as it is read: the field took its 255 characters, every
// further key was refused without waiting out a sound, and the question took
// the next line. Refused one by one at a sound's pace, the line would take
// hours; the bound only tells that apart from a hang.
TEST(ScriptedDialogue, AnOverLongLineIsRefusedAtOnceAtEveryQuestion) {
  struct Question {
    std::string prompt;  // as it is written again after "?Redo from start"
    std::string answer;
  };
  const std::vector<Question> questions{
      {"", "2"},
      {"Strip or Retain dot commands (s/r):", "r"},
      {"Strip or Replace print enhancements (s/r):", "r"},
      {"file to convert:", "IN.WS"},
      {"Convert to file:", "OUT.TXT"},
  };
  for (std::size_t at = 0; at < questions.size(); ++at) {
    std::string answers;
    for (std::size_t q = 0; q < questions.size(); ++q) {
      if (q == at) answers += std::string(LONG_LINE, LONG_KEY) + "\n";
      answers += questions[q].answer + "\n";
    }
    answers += "x\n";
    TemporaryDirectory drive;
    drive.write("IN.WS", "one line\r\n");
    const auto started = std::chrono::steady_clock::now();
    const std::string log = pipedRun(drive, answers);
    const auto took = std::chrono::steady_clock::now() - started;
    const std::string& prompt = questions[at].prompt;
    EXPECT_LT(took, std::chrono::seconds(5)) << prompt;
    EXPECT_EQ(drive.read("status"), "0\n") << prompt;
    EXPECT_EQ(countOf(log, LONG_KEY), 255u) << prompt;
    EXPECT_NE(log.find("@\n?Redo from start\n" + prompt + questions[at].answer + "\n"),
              std::string::npos)
        << prompt << ":\n"
        << log;
    EXPECT_NE(log.find("\nDone!\n"), std::string::npos) << prompt;
    ASSERT_TRUE(drive.exists("OUT.TXT")) << prompt;
    EXPECT_EQ(drive.read("OUT.TXT").substr(0, 11), "one line\r\n\x1a") << prompt;
  }
}

// With the screen on a terminal, every refused key still rings the
// terminal's two bells where it always did: behind the field's echo and
// before "?Redo from start". (The line fits a pipe's buffer, which the run
// fills before it reads the terminal.)
TEST(ScriptedDialogue, OnATerminalEveryRefusedKeyStillRingsItsBells) {
  constexpr std::size_t LINE = 50 * 1000;
  PtyRun run;
  run.terminalIn = false;
  run.keys = std::string(LINE, LONG_KEY) + "\nx\n";
  const auto started = std::chrono::steady_clock::now();
  const PtyRun::Result result = run.run();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(result.status, 0);
  const std::string& sent = result.terminal;
  EXPECT_EQ(countOf(sent, '\a'), 2 * (LINE - 255));
  const std::size_t lastEcho = sent.rfind(LONG_KEY);
  const std::size_t redo = sent.find("?Redo from start");
  ASSERT_NE(redo, std::string::npos);
  EXPECT_LT(lastEcho, sent.find('\a'));
  EXPECT_LT(sent.rfind('\a'), redo);
}

// Ten dialogues started at once, each converting a text of its own into the
// same file. One writer at a time takes the file; one that finds it taken is
// refused as any output that cannot be opened is, and its question takes the
// next line. The file ends up holding one whole conversion.
TEST(ScriptedDialogue, TenDialoguesWritingOneFileLeaveOneWholeConversion) {
  constexpr int RUNS = 10;
  TemporaryDirectory drive;
  std::string alone;
  for (int run = 0; run < RUNS; ++run) {
    std::string text;
    for (int line = 0; line < 30000; ++line) {
      text += "run " + std::to_string(run) + " writes its line " + std::to_string(line) + "\r\n";
    }
    drive.write("IN" + std::to_string(run) + ".TXT", text);
    alone += "1\nIN" + std::to_string(run) + ".TXT\nALONE" + std::to_string(run) + ".WS\n";
  }
  pipedRun(drive, alone + "x\n");
  ASSERT_EQ(drive.read("status"), "0\n");

  // Each run waits at its menu for keys from a pipe of its own; once every
  // menu is shown, the answers go to all of them at once. After SAME.TXT, an
  // empty line for the question asked again, or for the menu, then another,
  // then the menu's exit.
  const std::string script = R"(
    runs=$1
    for ((i = 0; i < runs; i++)); do
      mkfifo keys$i
      ("$SWAPDOC" < keys$i > log$i; echo $? > status$i) &
    done
    for ((i = 0; i < runs; i++)); do exec {fd}> keys$i; fds+=($fd); done
    for ((i = 0; i < runs; i++)); do
      until grep -q 'X - exit' log$i 2> /dev/null; do sleep 0.01; done
    done
    for ((i = 0; i < runs; i++)); do printf '1\nIN%d.TXT\nSAME.TXT\n\n\nx\n' $i >&${fds[$i]}; done
    for fd in "${fds[@]}"; do exec {fd}>&-; done
    wait
  )";
  drive.write("together.sh", script);
  ASSERT_EQ(runShell("cd " + shellQuoted(drive.path().string()) +
                     " && SWAPDOC=" + shellQuoted(swapdocBinary()) +
                     " timeout 60 bash together.sh " + std::to_string(RUNS)),
            0);

  std::vector<int> done;
  int refused = 0;
  for (int run = 0; run < RUNS; ++run) {
    const std::string n = std::to_string(run);
    EXPECT_EQ(drive.read("status" + n), "0\n") << run;
    const std::string log = drive.read("log" + n);
    const bool wrote =
        log.find("Convert to file:SAME.TXT\n\nConversion in progress...") != std::string::npos &&
        log.find("\nDone!\n") != std::string::npos;
    const bool askedAgain = log.find(
                                "Convert to file:SAME.TXT\n===Filespec Error===\nConvert to file:\n"
                                "file to convert:\n") != std::string::npos;
    EXPECT_NE(wrote, askedAgain) << "run " << run << ":\n" << log;
    if (wrote) done.push_back(run);
    if (askedAgain) ++refused;
  }
  ASSERT_FALSE(done.empty());
  EXPECT_EQ(static_cast<int>(done.size()) + refused, RUNS);
  const std::string same = drive.read("SAME.TXT");
  const bool whole = std::any_of(done.begin(), done.end(), [&](int run) {
    return same == drive.read("ALONE" + std::to_string(run) + ".WS");
  });
  EXPECT_TRUE(whole) << done.size() << " runs wrote it, " << refused << " were refused";
}

}  // namespace
}  // namespace swapdoc::testing
