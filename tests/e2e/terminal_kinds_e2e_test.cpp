// Runs on pseudo-terminals of different kinds: what the program sends to a
// terminal and what it leaves behind, byte for byte.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "pty_run.h"
#include "support/fake_host.h"
#include "support/shell.h"

namespace swapdoc::testing {
namespace {

constexpr std::string_view UNDERLINE_CURSOR = "\x1b[3 q";

bool holds(const std::string& bytes, std::string_view part) {
  return bytes.find(part) != std::string::npos;
}

TEST(TerminalKinds, EveryMixOfTerminalsAndPipesLeavesTheTerminalAsFound) {
  struct Case {
    bool terminalIn;
    bool terminalOut;
    bool outputProcessing;  // while the program waits for a key
  };
  const Case cases[] = {
      {true, true, false},  // the screen is drawn on the terminal
      {true, false, true},  // swapdoc | tee log: the terminal keeps working for tee
      {false, true, true},
      {false, false, true},
  };
  for (const Case& c : cases) {
    PtyRun run;
    run.terminalIn = c.terminalIn;
    run.terminalOut = c.terminalOut;
    run.keys = std::string("x") + (c.terminalIn ? "\r" : "\n");
    const PtyRun::Result result = run.run();
    const std::string which = std::string(c.terminalIn ? "terminal" : "pipe") + " in, " +
                              (c.terminalOut ? "terminal" : "pipe") + " out";
    EXPECT_EQ(result.status, 0) << which;
    EXPECT_TRUE(sameSettings(result.before, result.after)) << which;
    if (c.terminalIn) {
      EXPECT_EQ(result.outputProcessingWhileRunning, c.outputProcessing) << which;
    }
    if (!c.terminalOut) {
      EXPECT_TRUE(holds(result.piped, "         Select:x\n")) << which << result.piped;
      EXPECT_FALSE(holds(result.terminal, "Select:")) << which;
    }
  }
}

TEST(TerminalKinds, EachTermGetsWhatItsDescriptionHas) {
  struct Case {
    std::string term;
    int status;
    bool cursorShape;
    std::string message;
  };
  const Case cases[] = {
      {"TERM=xterm-256color", 0, true, ""},
      {"TERM=tmux-256color", 0, true, ""},
      {"TERM=screen", 0, false, ""},
      {"TERM=linux", 0, false, ""},
      {"TERM=vt100", 0, false, ""},
      {"TERM=no-such-terminal", 0, false, ""},  // taken for one that places the cursor
      {"TERM=dumb", 2, false, "swapdoc: the terminal TERM=dumb cannot place the cursor\r\n"},
      {"TERM=", 2, false, "swapdoc: TERM is not set, so the terminal's type is not known\r\n"},
  };
  for (const Case& c : cases) {
    PtyRun run;
    run.environment = {c.term};
    run.keys = "x\r";
    const PtyRun::Result result = run.run();
    EXPECT_EQ(result.status, c.status) << c.term;
    EXPECT_EQ(holds(result.terminal, UNDERLINE_CURSOR), c.cursorShape) << c.term;
    EXPECT_EQ(holds(result.terminal, "\x1b[0 q"), c.cursorShape) << c.term << ": the shape back";
    if (!c.message.empty()) {
      EXPECT_EQ(result.terminal, c.message) << "nothing else is sent";
    }
    EXPECT_TRUE(sameSettings(result.before, result.after)) << c.term;
  }
}

TEST(TerminalKinds, AScriptRunsWhateverTheTerminal) {
  for (const std::string term : {"TERM=dumb", "TERM="}) {
    PtyRun run;
    run.environment = {term};
    run.terminalIn = false;
    run.terminalOut = false;
    run.keys = "x\n";
    const PtyRun::Result result = run.run();
    EXPECT_EQ(result.status, 0) << term;
    EXPECT_TRUE(holds(result.piped, "Select:x")) << term;
  }
}

// A Latin-1 locale of our own, made from the sources the package locales
// installs; empty, with the reason in `why`, when it could not be made.
std::string latin1Locales(const TemporaryDirectory& scratch, std::string& why) {
  const std::string directory = scratch.path().string();
  const std::string log = scratch.file("localedef.log").string();
  // localedef warns with status 1 and still writes the locale: what counts
  // is whether the locale is there.
  runShell("localedef -i en_US -f ISO-8859-1 " + shellQuoted(directory + "/en_US.ISO-8859-1") +
           " > " + shellQuoted(log) + " 2>&1");
  if (std::filesystem::exists(directory + "/en_US.ISO-8859-1/LC_CTYPE")) return directory;
  why = "localedef could not make en_US.ISO-8859-1 (install the package locales): " +
        scratch.read("localedef.log");
  return "";
}

TEST(TerminalKinds, GlyphsAndTypedCharactersFollowTheLocalesSet) {
  TemporaryDirectory scratch;
  std::string why;
  const std::string latin1 = latin1Locales(scratch, why);
  ASSERT_FALSE(latin1.empty()) << why;
  // The C library function below, under both its names: argz_add_sep and
  // __argz_add_sep.
  scratch.write("leaks", "leak:argz_add_sep\n");
  struct Case {
    std::vector<std::string> environment;
    std::string typed;     // before Ctrl+T (a progress mark), Esc, x, Enter
    std::string shown;     // what the terminal must be sent
    std::string notShown;  // and must not
  };
  const std::vector<Case> cases = {
      {{"LC_ALL=C.UTF-8"}, "\xc3\xa9", "\xc3\xa9\xc2\xb6", ""},
      {{"LC_ALL=C"}, "ab", "ab?", "\xc2\xb6"},  // the C locale's set is ASCII
      {{"LC_ALL=", "LANG=", "LC_CTYPE=C.UTF-8"}, "ab", "ab\xc2\xb6", ""},
      // glibc keeps what it parsed of LOCPATH for good: no leak of ours.
      {{"LC_ALL=en_US.ISO-8859-1", "LOCPATH=" + latin1,
        "LSAN_OPTIONS=suppressions=" + scratch.file("leaks").string()},
       "\xe9",
       "\xe9\xb6",
       "\xc2"},
  };
  for (const Case& c : cases) {
    PtyRun run;
    run.environment = c.environment;
    run.keys = c.typed + "\x14\x1bx\r";
    const PtyRun::Result result = run.run();
    EXPECT_EQ(result.status, 0) << c.environment[0];
    EXPECT_TRUE(holds(result.terminal, c.shown))
        << c.environment[0] << ": " << ::testing::PrintToString(result.terminal);
    if (!c.notShown.empty()) {
      EXPECT_FALSE(holds(result.terminal, c.notShown))
          << c.environment[0] << ": " << ::testing::PrintToString(result.terminal);
    }
  }
}

// A fault of the program itself, raised inside it as a bug would raise it
// (not a signal sent from outside, which asks for an orderly end), still
// gives the terminal back as it was found; then the fault ends the process.
TEST(TerminalKinds, AFaultInsideTheProgramLeavesTheTerminalAsFound) {
  PtyRun run;
  // The library comes before the sanitizers' runtime, which would refuse to
  // run so.
  const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
  run.environment = {"LD_PRELOAD=" SWAPDOC_FAULT_LIBRARY,
                     std::string("ASAN_OPTIONS=") + (sanitizerOptions ? sanitizerOptions : "") +
                         ":verify_asan_link_order=0"};
  run.keys = "\x1d";  // the key the library faults on
  const PtyRun::Result result = run.run();
  EXPECT_EQ(result.status, 128 + SIGSEGV) << ::testing::PrintToString(result.terminal);
  EXPECT_TRUE(sameSettings(result.before, result.after)) << "the terminal's modes as they were";
  // The scroll region and autowrap, which the screen changed, given back.
  const std::string afterSetUp = result.terminal.substr(result.terminal.rfind("\x1b[?7l") + 1);
  EXPECT_TRUE(holds(afterSetUp, "\x1b[r")) << ::testing::PrintToString(result.terminal);
  EXPECT_TRUE(holds(afterSetUp, "\x1b[?7h")) << ::testing::PrintToString(result.terminal);
}

TEST(TerminalKinds, EnterTypedBeforeTheProgramTookTheTerminalIsEnter) {
  PtyRun run;
  run.typedBeforeStart = "x\r";  // the terminal turns CR into LF until then
  const PtyRun::Result result = run.run();
  EXPECT_EQ(result.status, 0) << "x and Enter ended the run";
  EXPECT_TRUE(sameSettings(result.before, result.after));
}

}  // namespace
}  // namespace swapdoc::testing
