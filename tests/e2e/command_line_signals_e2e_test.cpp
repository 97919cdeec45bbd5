// Signals that reach a command-line run while it converts: every one that
// would end the process removes the output not yet in place and then ends
// the run by that signal; one that was ignored when the program started
// stays ignored, and the run goes on.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "launched_program.h"

namespace swapdoc::testing {
namespace {

// 256 KiB of DOS text: more than the program holds back before it writes,
// so that part of the output is on the disk when the signal comes.
std::string largeText() {
  std::string text;
  while (text.size() < (256u << 10)) text += std::string(62, 'w') + "\r\n";
  return text;
}

const std::string OLD_TARGET = "the target as it was\r\n\x1a";

// The largest part of the text given, and so the output begun: the run
// waits for the rest of its standard input, which the test holds open.
bool heldWhileConverting(LaunchedProgram& program) {
  program.feed(largeText());
  return true;
}

struct Sent {
  std::string name;
  int number;
};

std::vector<Sent> endingSignals() {
  return {{"INT", SIGINT},           {"PIPE", SIGPIPE},   {"TERM", SIGTERM},
          {"HUP", SIGHUP},           {"QUIT", SIGQUIT},   {"USR1", SIGUSR1},
          {"USR2", SIGUSR2},         {"ALRM", SIGALRM},   {"XCPU", SIGXCPU},
          {"VTALRM", SIGVTALRM},     {"PROF", SIGPROF},   {"PWR", SIGPWR},
          {"STKFLT", SIGSTKFLT},     {"IO", SIGIO},       {"RTMIN", SIGRTMIN},
          {"RTMIN+5", SIGRTMIN + 5}, {"RTMAX", SIGRTMAX}, {"SEGV, sent", SIGSEGV}};
}

// `command` from standard input to `output`, stopped by `sent` half way.
void stopHalfWay(const std::string& command, const std::string& output, const Sent& sent) {
  for (const bool replacing : {false, true}) {
    SCOPED_TRACE(command + " " + sent.name + (replacing ? ", with -f over a target" : ""));
    TemporaryDirectory drive;
    std::vector<std::string> arguments{command, "-o", output};
    if (replacing) {
      drive.write(output, OLD_TARGET);
      arguments.push_back("-f");
    }
    LaunchedProgram program(drive.path(), arguments);
    ASSERT_TRUE(heldWhileConverting(program));
    program.signal(sent.number);
    EXPECT_EQ(program.waitForExit(), 128 + sent.number);
    EXPECT_FALSE(temporaryFilesIn(drive));
    if (replacing) {
      EXPECT_EQ(drive.read(output), OLD_TARGET);
    } else {
      EXPECT_FALSE(drive.exists(output));
    }
  }
}

TEST(CommandLineSignals, EveryEndingSignalLeavesNoOutputAndEndsTheRunByItself) {
  for (const Sent& sent : endingSignals()) stopHalfWay("to-ws", "out.ws", sent);
  for (const Sent& sent : {Sent{"INT", SIGINT}, Sent{"TERM", SIGTERM}, Sent{"HUP", SIGHUP}}) {
    stopHalfWay("to-md", "out.md", sent);
  }
}

TEST(CommandLineSignals, ASignalIgnoredAtTheStartStaysIgnored) {
  TemporaryDirectory reference;
  {
    LaunchedProgram program(reference.path(), {"to-ws", "-o", "out.ws"});
    program.feed(largeText());
    program.endInput();
    ASSERT_EQ(program.waitForExit(), 0);
  }
  const std::string whole = reference.read("out.ws");
  const Sent ignored[] = {
      {"HUP", SIGHUP}, {"INT", SIGINT}, {"TERM", SIGTERM}, {"USR1", SIGUSR1}, {"RTMIN", SIGRTMIN}};
  for (const Sent& sent : ignored) {
    SCOPED_TRACE(sent.name);
    TemporaryDirectory drive;
    LaunchedProgram program(
        drive.path(), {"to-ws", "-o", "out.ws"},
        {.pipedInput = true, .keptOutput = false, .ignored = {sent.number}, .blocked = {}});
    ASSERT_TRUE(heldWhileConverting(program));
    EXPECT_TRUE(program.ignores(sent.number));
    EXPECT_FALSE(program.catches(sent.number));
    program.signal(sent.number);
    program.endInput();
    EXPECT_EQ(program.waitForExit(), 0);
    EXPECT_EQ(drive.read("out.ws"), whole);
    EXPECT_FALSE(temporaryFilesIn(drive));
  }
}

}  // namespace
}  // namespace swapdoc::testing
