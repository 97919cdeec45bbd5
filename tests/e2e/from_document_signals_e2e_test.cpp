// A stop that reaches to-ws --from while pandoc runs: pandoc is killed with
// the run, which leaves no output and no temporary behind; a run that ends
// well has reaped its pandoc.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include "e2e_support.h"
#include "launched_program.h"

namespace swapdoc::testing {
namespace {

// The fields of /proc/PID/stat after the command's name: its state and
// its parent.
struct ProcessState {
  char state = '?';
  int parent = 0;
  std::string name;
};

std::optional<ProcessState> stateOf(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  const std::size_t open = line.find('(');
  const std::size_t close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return std::nullopt;
  ProcessState state;
  state.name = line.substr(open + 1, close - open - 1);
  std::istringstream rest(line.substr(close + 2));
  rest >> state.state >> state.parent;
  return state;
}

// The child of `parent` named `name`, waited for a while.
std::optional<int> childNamed(int parent, const std::string& name) {
  for (int tries = 0; tries < 500; ++tries) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string file = entry.path().filename().string();
      if (file.find_first_not_of("0123456789") != std::string::npos) continue;
      const std::optional<ProcessState> state = stateOf(std::stoi(file));
      if (state && state->parent == parent && state->name == name) return std::stoi(file);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

bool gone(int pid) {
  for (int tries = 0; tries < 300; ++tries) {
    const std::optional<ProcessState> state = stateOf(pid);
    if (!state || state->state == 'Z' || state->state == 'X') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(FromDocumentSignals, AStopKillsPandocAndLeavesNoOutput) {
  if (!installed("pandoc")) FAIL() << "this test needs pandoc (apt install pandoc)";
  // pandoc comes to this process when the run ends, so that its group is
  // not left orphaned: the kernel would hang up on a stopped one there.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    TemporaryDirectory drive;
    LaunchedProgram program(drive.path(), {"to-ws", "--from=markdown", "-o", "out.ws"});
    // pandoc reads to the end of its input, which the test holds open.
    program.feed("# A title\n\nSome text.\n");
    const std::optional<int> pandoc = childNamed(program.pid(), "pandoc");
    ASSERT_TRUE(pandoc.has_value());
    // Stopped, it would neither read the end of its input nor die by a
    // pipe gone: only being killed ends it.
    ::kill(*pandoc, SIGSTOP);
    program.signal(signal);
    EXPECT_EQ(program.waitForExit(), 128 + signal);
    EXPECT_TRUE(gone(*pandoc));
    ::kill(*pandoc, SIGKILL);
    ::waitpid(*pandoc, nullptr, 0);
    EXPECT_FALSE(drive.exists("out.ws"));
    EXPECT_FALSE(temporaryFilesIn(drive));
  }
}

TEST(FromDocumentSignals, PandocEndsWithItsInput) {
  if (!installed("pandoc")) FAIL() << "this test needs pandoc (apt install pandoc)";
  TemporaryDirectory drive;
  LaunchedProgram program(drive.path(), {"to-ws", "--from=markdown", "-o", "out.ws"});
  program.feed("Some *text*.\n");
  const std::optional<int> pandoc = childNamed(program.pid(), "pandoc");
  ASSERT_TRUE(pandoc.has_value());
  program.endInput();
  EXPECT_EQ(program.waitForExit(), 0);
  EXPECT_TRUE(gone(*pandoc));
  EXPECT_EQ(drive.read("out.ws").substr(0, 15), "Some \x19text\x19.\r\n\x1a");
}

// With too few descriptors to ask pandoc which formats it reads, the run
// fails as pandoc's failure, not as swapdoc's own.
TEST(FromDocumentPandoc, NoDescriptorForPandocIsARunFailure) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers need descriptors of their own, which this limit leaves none of";
#endif
  if (!installed("pandoc")) FAIL() << "this test needs pandoc (apt install pandoc)";
  TemporaryDirectory drive;
  drive.write("memo.md", "Some *text*.\n");
  const std::string command = "cd " + shellQuoted(drive.path().string()) +
                              " && (ulimit -n 6; exec " + shellQuoted(swapdocBinary()) +
                              " to-ws --from=markdown memo.md) 2> err";
  EXPECT_EQ(runShell(command), 1);
  EXPECT_EQ(drive.read("err"), "swapdoc: pandoc: Too many open files\n");
  EXPECT_FALSE(drive.exists("memo.ws"));
}

}  // namespace
}  // namespace swapdoc::testing
