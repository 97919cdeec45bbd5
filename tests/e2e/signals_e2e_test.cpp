#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "e2e_support.h"
#include "support/program_harness.h"

namespace swapdoc::testing {
namespace {

// A DOS text of lines of 64 bytes with CR LF, no paragraph end among them.
constexpr std::size_t LINE_LENGTH = 64;

void writeLongText(TemporaryDirectory& drive, std::size_t mebibytes) {
  std::ofstream out(drive.file("BIG.TXT"), std::ios::binary);
  std::string block;
  while (block.size() < (1u << 20)) block += std::string(LINE_LENGTH - 2, 'w') + "\r\n";
  for (std::size_t i = 0; i < mebibytes; ++i) out << block;
}

// The output file holds whole records, the last with the end mark. Only
// that record is read: a file of many megabytes read whole takes seconds
// under the sanitizers.
void expectClosed(TemporaryDirectory& drive, const std::string& name) {
  const std::uintmax_t size = std::filesystem::file_size(drive.file(name));
  ASSERT_GT(size, 0u);
  EXPECT_EQ(size % 128, 0u);
  std::ifstream in(drive.file(name), std::ios::binary);
  in.seekg(static_cast<std::streamoff>(size - std::min<std::uintmax_t>(size, 128)));
  std::string last(128, '\0');
  in.read(last.data(), static_cast<std::streamsize>(last.size()));
  last.resize(static_cast<std::size_t>(in.gcount()));
  EXPECT_NE(last.find('\x1a'), std::string::npos) << "the end mark";
}

// "*Break*" right below the row of the conversion's progress, and no
// "Done!": the break came at the completion's beep, before Done!.
void expectBrokenConversion(TmuxPane& pane) {
  const std::vector<std::string> rows = pane.screen();
  const auto broken = std::find(rows.begin(), rows.end(), "*Break*");
  ASSERT_NE(broken, rows.end()) << pane.dump();
  EXPECT_EQ((broken - 1)->rfind("Conversion in progress...", 0), 0u) << pane.dump();
  EXPECT_EQ(std::find(rows.begin(), rows.end(), "Done!"), rows.end())
      << "the break comes before Done!";
}

// A WordStar document of two lines, then zero bytes, `mebibytes` in all,
// that the conversion reads and drops: long to convert, and taking no disk
// space.
void writeSlowDocument(TemporaryDirectory& drive, std::size_t mebibytes) {
  drive.write("SLOW.WS", "line one\r\nline two\r\n");
  std::filesystem::resize_file(drive.file("SLOW.WS"), mebibytes << 20);
}

void startSlowConversion(TmuxPane& pane) {
  answerWordStarToDos(pane, "s", "s", "SLOW.WS", "SLOW.TXT");
  ASSERT_TRUE(pane.waitForText("Conversion in progress...")) << pane.dump();
}

// The state letter the kernel shows for a process: 'T' when it is stopped.
char processState(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(in, text);
  const std::size_t name = text.rfind(')');
  return name != std::string::npos && name + 2 < text.size() ? text[name + 2] : '?';
}

// Whether `signal` is in one of the signal sets the kernel shows for a
// process: "ShdPnd" (sent, waiting to be handled), "SigIgn" (ignored).
bool inSignalSet(int pid, const std::string& set, int signal) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(set + ":", 0) == 0) {
      return ((std::stoull(line.substr(set.size() + 1), nullptr, 16) >> (signal - 1)) & 1) != 0;
    }
  }
  return false;
}

bool signalWaits(int pid, int signal) {
  return inSignalSet(pid, "ShdPnd", signal);
}

// A DOS-to-WordStar conversion of BIG.TXT held still part-way, so that what a
// test does to it comes while it runs, in any build at any speed: the program
// is stopped as soon as the output file is there, and when less than half of
// the output was still to come by then (more than the program's file buffer
// holds back), it starts again with twice the text.
class HeldConversion : public TerminalRun {
 protected:
  // Starts swapdoc, or `command` around it, and holds its conversion; false
  // when no size of text let that happen.
  bool holdConversion(const std::string& command = "$SWAPDOC") {
    for (mebibytes_ = 1; mebibytes_ <= 128; mebibytes_ *= 2) {
      writeLongText(drive, mebibytes_);
      std::filesystem::remove(drive.file("BIG.WS"));
      TmuxPane& pane = start(80, 25, command);
      answer(pane, "         Select:", "1");
      answer(pane, "file to convert:", "BIG.TXT");
      if (!pane.waitForText("Convert to file:")) return false;
      program_ = pane.programPid().value_or(0);
      if (program_ == 0) return false;
      pane.type("BIG.WS");
      pane.press("Enter");
      if (!waitUntil([&] { return drive.exists("BIG.WS"); })) return false;
      runShell("kill -STOP " + std::to_string(program_));
      if (!waitUntil([&] { return processState(program_) == 'T'; })) return false;
      if (std::filesystem::file_size(drive.file("BIG.WS")) <= convertedSize() / 2) return true;
    }
    return false;
  }
  // Waits until `signal` has reached the held program.
  bool arrived(int signal) {
    return waitUntil([&] { return signalWaits(program_, signal); });
  }
  void resume() { runShell("kill -CONT " + std::to_string(program_)); }
  int heldProgram() const { return program_; }
  // The size of BIG.WS when the whole text is converted: a line end for a
  // line end, the end mark, whole records.
  std::size_t convertedSize() const { return ((mebibytes_ << 20) + 1 + 127) / 128 * 128; }

 private:
  std::size_t mebibytes_ = 0;
  int program_ = 0;
};

using Signals = HeldConversion;

void startConversion(TmuxPane& pane) {
  answer(pane, "         Select:", "1");
  answer(pane, "file to convert:", "BIG.TXT");
  answer(pane, "Convert to file:", "BIG.WS");
  ASSERT_TRUE(pane.waitForText("Conversion in progress...")) << pane.dump();
}

// How many mebibytes of BIG.TXT this build converts in about `wanted`,
// measured on a few through a pipe.
std::size_t mebibytesConvertedIn(TemporaryDirectory& drive, std::chrono::milliseconds wanted) {
  constexpr std::size_t SAMPLE = 4;
  writeLongText(drive, SAMPLE);
  const auto begun = std::chrono::steady_clock::now();
  runShell("cd " + shellQuoted(drive.path().string()) +
           " && printf '1\\nBIG.TXT\\nBIG.WS\\nx\\n' | " + shellQuoted(swapdocBinary()) +
           " > /dev/null");
  const auto taken = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - begun);
  const auto scaled =
      static_cast<std::size_t>(SAMPLE * wanted.count() / std::max<long>(taken.count(), 1));
  return std::clamp<std::size_t>(scaled, SAMPLE, 256);
}

constexpr const char* RESTORED_MODES = "cursor shown, rows 1-25, wrap on";

struct Ending {
  const char* name;
  int number;
};

// ctest names each test by it: Signals/EndingSignal.X/SIGTERM.
void PrintTo(const Ending& ending, std::ostream* out) {
  *out << "SIG" << ending.name;
}

// Every signal whose default action ends a process ends the run as the end
// of a run does: the output closed with its end mark, the terminal as it
// was, then the signal's own end. A crash signal sent from outside is a
// request to end too.
class EndingSignal : public HeldConversion, public ::testing::WithParamInterface<Ending> {};

TEST_P(EndingSignal, DuringAConversionEndsTheRunCleanly) {
  const Ending ending = GetParam();
  ASSERT_TRUE(
      holdConversion("stty -g > before; $SWAPDOC; status=$?; stty -g > after; (exit $status)"))
      << pane().dump();
  pane().signalProgram(std::to_string(ending.number));
  ASSERT_TRUE(arrived(ending.number)) << ending.name;
  resume();
  const std::optional<int> status = pane().waitForExit();
  ASSERT_TRUE(status.has_value()) << ending.name << "\n" << pane().dump();
  EXPECT_EQ(*status, 128 + ending.number) << ending.name << ": ended by the signal";
  expectClosed(drive, "BIG.WS");
  EXPECT_LT(std::filesystem::file_size(drive.file("BIG.WS")), convertedSize())
      << ending.name << ": during it";
  EXPECT_EQ(drive.read("before"), drive.read("after")) << ending.name << ": the tty as it was";
  EXPECT_EQ(pane().terminalModes(), RESTORED_MODES) << ending.name;
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal,
                         ::testing::Values(Ending{"TERM", SIGTERM}, Ending{"HUP", SIGHUP},
                                           Ending{"QUIT", SIGQUIT}, Ending{"USR1", SIGUSR1},
                                           Ending{"USR2", SIGUSR2}, Ending{"ALRM", SIGALRM},
                                           Ending{"XCPU", SIGXCPU}, Ending{"VTALRM", SIGVTALRM},
                                           Ending{"PROF", SIGPROF}, Ending{"PWR", SIGPWR},
                                           Ending{"IO", SIGIO}, Ending{"RTMIN", SIGRTMIN},
                                           Ending{"RTMAX", SIGRTMAX}, Ending{"SEGV", SIGSEGV}));

// Started with a signal ignored (nohup, `trap '' HUP`), the run leaves it
// ignored: sent during a conversion, it changes nothing.
class IgnoredSignal : public HeldConversion, public ::testing::WithParamInterface<Ending> {};

TEST_P(IgnoredSignal, SentDuringAConversionTheRunGoesOn) {
  const Ending ignored = GetParam();
  ASSERT_TRUE(holdConversion("trap '' " + std::to_string(ignored.number) + "; $SWAPDOC"))
      << pane().dump();
  EXPECT_TRUE(inSignalSet(heldProgram(), "SigIgn", ignored.number)) << ignored.name;
  pane().signalProgram(std::to_string(ignored.number));
  resume();
  ASSERT_TRUE(pane().waitForText("Done!")) << ignored.name << "\n" << pane().dump();
  answer(pane(), "         Select:", "x");
  EXPECT_EQ(pane().waitForExit(), 0) << ignored.name << "\n" << pane().dump();
  expectClosed(drive, "BIG.WS");
  EXPECT_EQ(std::filesystem::file_size(drive.file("BIG.WS")), convertedSize()) << ignored.name;
}

INSTANTIATE_TEST_SUITE_P(Signals, IgnoredSignal,
                         ::testing::Values(Ending{"HUP", SIGHUP}, Ending{"INT", SIGINT},
                                           Ending{"TERM", SIGTERM}, Ending{"USR1", SIGUSR1},
                                           Ending{"RTMIN", SIGRTMIN}));

// Bytes typed on the terminal that the program has not read yet.
int typedAndUnread(const std::string& tty) {
  const int fd = ::open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  int waiting = 0;
  if (::ioctl(fd, FIONREAD, &waiting) != 0) waiting = -1;
  ::close(fd);
  return waiting;
}

// With SIGINT ignored (a background job of a shell without job control),
// Ctrl+C typed on the program's own terminal still comes to it, as a key.
TEST_F(Signals, WithSigintIgnoredATypedCtrlCStillBreaks) {
  TmuxPane& pane = start(80, 25,
                         "trap '' INT; stty -g > before; $SWAPDOC; status=$?; "
                         "stty -g > after; (exit $status)");
  answer(pane, "         Select:", "1");
  ASSERT_TRUE(pane.waitForText("file to convert:")) << pane.dump();
  pane.type("ab");
  pane.press("C-c");
  ASSERT_EQ(pane.waitForExit(), 130) << pane.dump();
  const std::vector<std::string> rows = pane.screen();
  const auto broken = std::find(rows.begin(), rows.end(), "*Break*");
  ASSERT_NE(broken, rows.end()) << pane.dump();
  EXPECT_EQ(*(broken - 1), "file to convert:ab") << pane.dump();
  EXPECT_EQ(drive.read("before"), drive.read("after")) << "the interrupt key is given back";
}

TEST_F(Signals, WithSigintIgnoredCtrlCDuringAConversionBreaksAtTheCompletionBeep) {
  ASSERT_TRUE(holdConversion("trap '' INT; $SWAPDOC")) << pane().dump();
  pane().press("C-c");
  ASSERT_TRUE(waitUntil([&] { return typedAndUnread(pane().tty()) > 0; }))
      << "Ctrl+C waits on the terminal as a byte";
  resume();
  ASSERT_EQ(pane().waitForExit(), 130) << pane().dump();
  ASSERT_NO_FATAL_FAILURE(expectBrokenConversion(pane()));
  EXPECT_EQ(std::filesystem::file_size(drive.file("BIG.WS")), convertedSize());
}

TEST_F(Signals, CtrlCDuringAConversionBreaksAtTheCompletionBeep) {
  ASSERT_TRUE(holdConversion()) << pane().dump();
  pane().press("C-c");
  ASSERT_TRUE(arrived(SIGINT)) << "Ctrl+C comes while the conversion runs";
  resume();
  ASSERT_EQ(pane().waitForExit(), 130) << pane().dump();
  ASSERT_NO_FATAL_FAILURE(expectBrokenConversion(pane()));
  expectClosed(drive, "BIG.WS");
  // The whole text was converted: the break waited for the completion's beep.
  EXPECT_EQ(std::filesystem::file_size(drive.file("BIG.WS")), convertedSize());
}

TEST_F(Signals, ASecondCtrlCDuringAConversionBreaksAtOnceWithTheOutputClosed) {
  writeSlowDocument(drive, 4096);
  // The shell stays to tell the status, however the program ends.
  TmuxPane& pane = start(
      80, 25, "trap : INT; stty -g > before; $SWAPDOC; status=$?; stty -g > after; (exit $status)");
  startSlowConversion(pane);
  pane.press("C-c");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  pane.press("C-c");
  ASSERT_EQ(pane.waitForExit(std::chrono::seconds(10)), 130) << pane.dump();
  const std::vector<std::string> rows = pane.screen();
  const auto broken = std::find(rows.begin(), rows.end(), "*Break*");
  ASSERT_NE(broken, rows.end()) << pane.dump();
  EXPECT_EQ(*(broken - 1), "Conversion in progress...\u00b6\u00b6") << pane.dump();
  EXPECT_EQ(std::find(rows.begin(), rows.end(), "Done!"), rows.end());
  EXPECT_EQ(drive.read("SLOW.TXT"), closedFile("line one\r\nline two\r\n"))
      << "the lines converted so far, then the end mark";
  EXPECT_EQ(drive.read("before"), drive.read("after")) << "the terminal is as it was";
}

TEST_F(Signals, EscTypedAheadDuringAConversionIsEscThenTheKeysAfterIt) {
  ASSERT_TRUE(holdConversion()) << pane().dump();
  for (const char* key : {"q", "Escape", "x", "Enter"}) {
    pane().press(key);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  resume();
  ASSERT_EQ(pane().waitForExit(), 0) << "the answer was x\n" << pane().dump();
  EXPECT_TRUE(pane().waitForText("         Select:x")) << pane().dump();
}

// Under a shell with job control (set -m) Ctrl+Z really stops the program;
// dash, unlike an interactive bash, leaves the terminal as the program left
// it. Each stop shows "stopped" once the shell has the terminal back, and
// Enter continues the program in the foreground.
const char* const STOPPING_SHELL =
    "export SWAPDOC; dash -c 'set -m; \"$SWAPDOC\"; status=$?; "
    "while [ $status = 148 ]; do stty -g > stopped; echo stopped; read go; fg > /dev/null; "
    "status=$?; done; exit $status'";

// While the program is stopped the terminal is as it was before it started.
void expectGivenBack(TemporaryDirectory& drive, TmuxPane& pane, const std::string& moment) {
  ASSERT_TRUE(pane.waitForText("stopped")) << moment << ": really stopped\n" << pane.dump();
  EXPECT_EQ(drive.read("before"), drive.read("stopped")) << moment << ": the tty as it was";
  EXPECT_EQ(pane.terminalModes(), RESTORED_MODES) << moment;
}

TEST_F(Signals, StoppedAndContinuedTheScreenIsPaintedAgain) {
  ASSERT_TRUE(installed("dash")) << "dash is not installed: install the package dash";
  TmuxPane& pane = start(80, 25, std::string("stty -g > before; ") + STOPPING_SHELL);
  ASSERT_TRUE(pane.waitForText("Select:"));
  pane.type("ab");
  ASSERT_TRUE(pane.waitForText("Select:ab"));
  pane.press("C-z");
  expectGivenBack(drive, pane, "at a key wait");
  // While it is stopped, something else writes over its screen.
  runShell("printf '\\033[2J\\033[Hsomething else' > " + shellQuoted(pane.tty()));
  ASSERT_TRUE(pane.waitForText("something else"));
  pane.press("Enter");
  ASSERT_TRUE(pane.waitFor([](const std::vector<std::string>& rows) {
    return rows.size() > 6 && rows[0] == "          ==== SWAPDOC ====" &&
           rows[6] == "         Select:ab";
  })) << pane.dump();
  EXPECT_EQ(pane.cursor(), std::make_pair(7, 19));
  pane.type("c");
  ASSERT_TRUE(pane.waitForText("Select:abc")) << "the keys still work";
  pane.press("Enter");
  answer(pane, "         Select:", "x");
  EXPECT_EQ(pane.waitForExit(), 0) << pane.dump();
}

TEST_F(Signals, StoppedDuringAConversionItGoesOnWhenContinued) {
  ASSERT_TRUE(installed("dash")) << "dash is not installed: install the package dash";
  // The shell's job control stops the program, so it cannot be held still
  // as the other tests do: the text is one that this build takes about a
  // second to convert.
  const std::size_t mebibytes = mebibytesConvertedIn(drive, std::chrono::seconds(1));
  writeLongText(drive, mebibytes);
  TmuxPane& pane = start(80, 25, std::string("stty -g > before; ") + STOPPING_SHELL);
  startConversion(pane);
  pane.press("C-z");
  expectGivenBack(drive, pane, "during a conversion");
  const std::size_t whole = ((mebibytes << 20) + 1 + 127) / 128 * 128;
  EXPECT_LT(std::filesystem::file_size(drive.file("BIG.WS")), whole) << "stopped during it";
  pane.press("Enter");
  ASSERT_TRUE(pane.waitForText("Done!")) << pane.dump();
  answer(pane, "         Select:", "x");
  EXPECT_EQ(pane.waitForExit(), 0) << pane.dump();
  expectClosed(drive, "BIG.WS");
  EXPECT_EQ(std::filesystem::file_size(drive.file("BIG.WS")), whole);
}

TEST_F(Signals, AResizeDuringAConversionRepaints) {
  ASSERT_TRUE(holdConversion()) << pane().dump();
  TmuxPane& held = pane();
  held.resize(100, 30);
  ASSERT_TRUE(arrived(SIGWINCH));
  runShell("printf '\\033[2J' > " + shellQuoted(held.tty()));
  held.resize(90, 28);
  resume();
  ASSERT_TRUE(held.waitForText("Done!")) << held.dump();
  ASSERT_TRUE(held.waitFor([](const std::vector<std::string>& rows) {
    return std::find(rows.begin(), rows.end(), "          ==== SWAPDOC ====") != rows.end() &&
           std::find(rows.begin(), rows.end(), "         Select:") != rows.end() &&
           std::find(rows.begin(), rows.end(), "file to convert:BIG.TXT") != rows.end();
  })) << held.dump();
}

}  // namespace
}  // namespace swapdoc::testing
