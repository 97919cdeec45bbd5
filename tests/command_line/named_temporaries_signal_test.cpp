// Where the file system has no unnamed files, outputs are written to
// temporary files by name. A run in a process of its own, stopped by a
// signal at a random moment, leaves none of them behind.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "command_line_support.h"
#include "host/linux_streams.h"

namespace swapdoc::testing {
namespace {

using namespace std::chrono_literals;

// The command line on named temporaries in a child process; its wait
// status.
pid_t startRun(const TemporaryDirectory& drive, const std::vector<std::string>& arguments) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  std::filesystem::current_path(drive.path());
  host::LinuxPaths paths(host::LinuxPaths::Temporaries::Named);
  host::LinuxStreams streams;
  ::_exit(runCommandLine(arguments, {paths, streams, 4}));
}

TEST(NamedTemporaries, AStopAtAnyMomentLeavesNone) {
  TemporaryDirectory drive;
  std::filesystem::create_directory(drive.file("out"));
  std::vector<std::string> arguments{"to-dos", "-q", "-d", "out"};
  for (int i = 0; i < 2000; ++i) {
    const std::string name = "doc" + std::to_string(i) + ".ws";
    drive.write(name, "A line\x8d\nof text.\r\n" + std::to_string(i) + "\r\n\x1a");
    arguments.push_back(name);
  }
  std::mt19937 random(23);
  for (const char* jobs : {"1", "3", "12"}) {
    for (const bool replacing : {false, true}) {
      for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(std::string("-j ") + jobs + (replacing ? " -f" : "") + ", attempt " +
                     std::to_string(attempt));
        if (!replacing) {
          std::filesystem::remove_all(drive.file("out"));
          std::filesystem::create_directory(drive.file("out"));
        }
        std::vector<std::string> run = arguments;
        run.insert(run.end(), {"-j", jobs});
        if (replacing) run.push_back("-f");
        const pid_t child = startRun(drive, run);
        std::this_thread::sleep_for(std::uniform_int_distribution<int>(0, 300)(random) * 1ms);
        ::kill(child, SIGTERM);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) ||
                    (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << status;
        for (const auto& entry : std::filesystem::directory_iterator(drive.file("out"))) {
          EXPECT_EQ(entry.path().filename().string().rfind(".swapdoc-", 0), std::string::npos)
              << entry.path();
        }
      }
    }
  }
}

}  // namespace
}  // namespace swapdoc::testing
