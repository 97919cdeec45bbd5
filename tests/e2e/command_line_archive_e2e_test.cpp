// The command line of the real binary on an archive of many files, as a
// user converting one meets it: stopped at any moment and run again, with
// few descriptors or few processors, with names no terminal should see raw,
// and on terminals that cannot erase a line.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e_support.h"
#include "launched_program.h"
#include "pty_run.h"

namespace swapdoc::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string PARAGRAPH =
    "WordSta\xf2 fille\xe4 thi\xf3 lin\xe5 t\xef th\xe5 righ\xf4 margi\xee wit\xe8 soft\xa0\x8d\n"
    "an\xe4 \x13underlined\x13 word\xf3 en\xe4 th\xe5 para\x1fgrap\xe8 here.\r\n\r\n";

int shellIn(const TemporaryDirectory& drive, const std::string& command) {
  return runShell("cd " + shellQuoted(drive.path().string()) +
                  " && SWAPDOC=" + shellQuoted(swapdocBinary()) + " && " + command);
}

// Every file in a directory, by name, with its bytes.
std::map<std::string, std::string> filesIn(const std::filesystem::path& directory) {
  std::map<std::string, std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::ifstream in(entry.path(), std::ios::binary);
    found[entry.path().filename().string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return found;
}

std::size_t countIn(const std::filesystem::path& directory) {
  const auto entries = std::filesystem::directory_iterator(directory);
  return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

bool temporariesIn(const std::filesystem::path& directory) {
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (entry.path().filename().string().rfind(".swapdoc-", 0) == 0) return true;
  }
  return false;
}

// `count` small WordStar documents in archive/, and the arguments that
// convert them all into text/.
struct Archive {
  Archive(const TemporaryDirectory& drive, int count) {
    std::filesystem::create_directory(drive.file("archive"));
    std::filesystem::create_directory(drive.file("text"));
    for (int i = 0; i < count; ++i) {
      const std::string name = "DOC" + std::to_string(i) + ".WS";
      std::string bytes;
      for (int line = 0; line < 1 + i % 7; ++line) bytes += PARAGRAPH;
      drive.write("archive/" + name, bytes + std::to_string(i) + "\r\n\x1a");
      files.push_back("archive/" + name);
    }
  }
  std::vector<std::string> arguments(std::vector<std::string> options) const {
    options.insert(options.end(), files.begin(), files.end());
    return options;
  }
  std::vector<std::string> files;
};

// Started by the test as a parent would start it in the background: nothing
// to read, its output kept in the file "stdout".
Launch fromNothing(std::vector<int> blocked = {}) {
  return {.pipedInput = false, .keptOutput = true, .ignored = {}, .blocked = std::move(blocked)};
}

bool endedBy(const std::optional<int>& status, int signal) {
  return status && WIFSIGNALED(*status) && WTERMSIG(*status) == signal;
}

bool exitedWith(const std::optional<int>& status, int code) {
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

struct StopCase {
  const char* what;
  std::string jobs;
  bool replacing;  // -f over outputs there from an earlier run
  int signal;
};

// A signal at a random moment of the run: whatever the moment, no
// temporary stays, and every output there is whole.
TEST(CommandLineArchive, ARunStoppedAtAnyMomentLeavesNoTemporary) {
  TemporaryDirectory drive;
  const Archive archive(drive, 2000);
  LaunchedProgram reference(
      drive.path(), archive.arguments({"to-dos", "-q", "-d", "text", "-j", "1"}), fromNothing());
  const Clock::time_point start = Clock::now();
  ASSERT_TRUE(exitedWith(reference.waitStatus(), 0)) << drive.read("stderr");
  const auto alone = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
  const auto expected = filesIn(drive.file("text"));
  ASSERT_EQ(expected.size(), 2000u);

  const StopCase cases[] = {
      {"one job", "1", false, SIGTERM},
      {"four jobs", "4", false, SIGTERM},
      {"sixteen jobs", "16", false, SIGHUP},
      {"replacing, one job", "1", true, SIGTERM},
      {"replacing, eight jobs", "8", true, SIGINT},
      // Unnamed outputs leave nothing even to SIGKILL; replacing, a name
      // stands for a moment before each rename, which SIGKILL could hit.
      {"killed, eight jobs", "8", false, SIGKILL},
  };
  std::mt19937 random(20260);
  for (const StopCase& c : cases) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      SCOPED_TRACE(std::string(c.what) + ", attempt " + std::to_string(attempt));
      if (!c.replacing) {
        std::filesystem::remove_all(drive.file("text"));
        std::filesystem::create_directory(drive.file("text"));
      }
      std::vector<std::string> options{"to-dos", "-q", "-d", "text", "-j", c.jobs};
      if (c.replacing) options.push_back("-f");
      LaunchedProgram program(drive.path(), archive.arguments(options), fromNothing());
      // A moment within the run, however many jobs share it.
      const long within = alone.count() / std::min(std::stol(c.jobs), 4l);
      std::this_thread::sleep_for(std::uniform_int_distribution<long>(0, within)(random) * 1us);
      program.signal(c.signal);
      const std::optional<int> status = program.waitStatus();
      EXPECT_TRUE(endedBy(status, c.signal) || exitedWith(status, 0)) << status.value_or(-1);
      EXPECT_FALSE(temporariesIn(drive.file("text")));
      for (const auto& [name, bytes] : filesIn(drive.file("text"))) {
        ASSERT_EQ(bytes, expected.at(name)) << name;
      }
    }
  }
}

// The archive example of the README's spirit: stopped with Ctrl+C half
// way and run again, every output is converted once, each with its input's
// permissions and date, and every message is one line naming its FILE.
TEST(CommandLineArchive, StoppedHalfWayAndRunAgainEveryFileIsConvertedOnce) {
  TemporaryDirectory drive;
  const Archive archive(drive, 1500);
  for (std::size_t i = 0; i < archive.files.size(); ++i) {
    const std::string path = drive.file(archive.files[i]).string();
    ASSERT_EQ(::chmod(path.c_str(), i % 3 == 0 ? 0600 : i % 3 == 1 ? 0640 : 0644), 0);
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(1000000000 + i * 3600), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  std::filesystem::create_directory(drive.file("archive/BROKEN\n.WS"));
  std::vector<std::string> arguments =
      archive.arguments({"to-dos", "-n", "-k", "-d", "text/", "archive/BROKEN\n.WS"});
  std::size_t before = 0;
  {
    LaunchedProgram first(drive.path(), arguments, fromNothing());
    ASSERT_TRUE(waitUntil([&] { return countIn(drive.file("text")) >= 500; })) << "no start";
    first.signal(SIGINT);
    ASSERT_TRUE(endedBy(first.waitStatus(), SIGINT)) << drive.read("stderr");
    EXPECT_FALSE(temporariesIn(drive.file("text")));
    before = countIn(drive.file("text"));
  }
  LaunchedProgram again(drive.path(), arguments, fromNothing());
  ASSERT_TRUE(exitedWith(again.waitStatus(), 1));
  const std::string converted = std::to_string(archive.files.size() - before);
  EXPECT_EQ(drive.read("stderr"),
            "swapdoc: 'archive/BROKEN'$'\\n''.WS': Is a directory\n"
            "converted " +
                converted + " files, " + std::to_string(before) + " skipped, 1 failed\n");
  EXPECT_FALSE(temporariesIn(drive.file("text")));
  std::filesystem::create_directory(drive.file("reference"));
  LaunchedProgram reference(drive.path(), archive.arguments({"to-dos", "-q", "-d", "reference"}),
                            fromNothing());
  ASSERT_TRUE(exitedWith(reference.waitStatus(), 0));
  EXPECT_EQ(filesIn(drive.file("text")), filesIn(drive.file("reference")));
  for (const std::string& file : archive.files) {
    struct stat input {};
    struct stat output {};
    const std::string name = std::filesystem::path(file).stem().string() + ".TXT";
    ASSERT_EQ(::stat(drive.file(file).c_str(), &input), 0);
    ASSERT_EQ(::stat(drive.file("text/" + name).c_str(), &output), 0) << name;
    EXPECT_EQ(output.st_mode & 07777, input.st_mode & 07777) << name;
    EXPECT_EQ(output.st_mtim.tv_sec, input.st_mtim.tv_sec) << name;
  }
}

struct RaceCase {
  const char* what;
  std::vector<int> blocked;
  std::chrono::milliseconds beforeClose;
};

// SIGTERM just before the writer of a FIFO input closes it, so that the
// conversion may finish at the moment the stop comes. Started with the
// signal blocked, the run sees it only as pending: the stop that no
// thread has handled yet when the finished output is to go in place.
// Either way the run ends by the signal itself and the output stays out.
TEST(CommandLineArchive, AStopAsTheOutputGoesInPlaceKeepsItOut) {
  const RaceCase cases[] = {
      {"handled at once", {}, 0ms},
      {"handled at once, a moment before", {}, 5ms},
      {"not yet handled", {SIGTERM}, 0ms},
      {"not yet handled, a moment before", {SIGTERM}, 5ms},
  };
  for (const RaceCase& c : cases) {
    for (const bool replacing : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (replacing ? ", replacing" : ""));
      TemporaryDirectory drive;
      ASSERT_EQ(::mkfifo(drive.file("in.txt").c_str(), 0600), 0);
      std::vector<std::string> arguments{"to-ws", "-o", "out.ws", "in.txt"};
      if (replacing) {
        drive.write("out.ws", "earlier");
        arguments.push_back("-f");
      }
      LaunchedProgram program(drive.path(), arguments, fromNothing(c.blocked));
      const int writer = ::open(drive.file("in.txt").c_str(), O_WRONLY);
      ASSERT_GE(writer, 0);
      const std::string text = "a line\r\n";
      ASSERT_EQ(::write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
      std::this_thread::sleep_for(50ms);
      program.signal(SIGTERM);
      std::this_thread::sleep_for(c.beforeClose);
      ::close(writer);
      const std::optional<int> status = program.waitStatus();
      EXPECT_TRUE(endedBy(status, SIGTERM)) << "status " << status.value_or(-1);
      EXPECT_EQ(drive.exists("out.ws") ? drive.read("out.ws") : "none",
                replacing ? "earlier" : "none");
      EXPECT_FALSE(temporaryFilesIn(drive));
    }
  }
}

// waitpid tells an end by a signal from an exit with 128 + its number.
TEST(CommandLineArchive, TheRunEndsByTheSignalItself) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGRTMIN}) {
    SCOPED_TRACE(signal);
    TemporaryDirectory drive;
    ASSERT_EQ(::mkfifo(drive.file("in.txt").c_str(), 0600), 0);
    Archive archive(drive, 3);
    LaunchedProgram program(drive.path(),
                            archive.arguments({"to-dos", "-d", "text", "in.txt", "-j", "2"}),
                            fromNothing());
    const int writer = ::open(drive.file("in.txt").c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    program.signal(signal);
    const std::optional<int> status = program.waitStatus();
    ::close(writer);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFSIGNALED(*status)) << "exited with " << WEXITSTATUS(*status);
    EXPECT_EQ(WTERMSIG(*status), signal);
  }
}

// The threads of a run whose FILEs are FIFOs nobody writes yet: each job
// waits in its open.
TEST(CommandLineArchive, TheDefaultJobsAreTheProcessorsTheRunMayUse) {
  cpu_set_t allowed;
  ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < 2; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
  }
  if (cpus.size() < 2) GTEST_SKIP() << "fewer than two processors";
  TemporaryDirectory drive;
  const std::string script =
      "for i in 1 2 3 4 5 6; do mkfifo f$i.txt; done; "
      "taskset -c " +
      std::to_string(cpus[0]) + "," + std::to_string(cpus[1]) +
      " $SWAPDOC to-ws -q f1.txt f2.txt f3.txt f4.txt f5.txt f6.txt & pid=$!; "
      "for i in $(seq 100); do grep -q 'Threads:[[:space:]]*3' /proc/$pid/status && break; "
      "sleep 0.05; done; sleep 0.3; grep Threads /proc/$pid/status > threads; "
      "for i in 1 2 3 4 5 6; do printf 'x\\r\\n' > f$i.txt; done; wait $pid";
  ASSERT_EQ(shellIn(drive, script), 0);
  EXPECT_EQ(drive.read("threads"), "Threads:\t3\n") << "the main thread and two jobs";
  for (int i = 1; i <= 6; ++i) EXPECT_TRUE(drive.exists("f" + std::to_string(i) + ".ws"));
}

TEST(CommandLineArchive, AFewDescriptorsSlowTheRunButFailNoFile) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers check types through descriptors of their own, which this "
                  "run uses up; the command line tests cover it with a limit of their own";
#endif
  TemporaryDirectory drive;
  const Archive archive(drive, 300);
  ASSERT_EQ(shellIn(drive, "(ulimit -n 16; $SWAPDOC to-dos -j 20 -d text archive/*.WS) 2> err"), 0)
      << drive.read("err");
  EXPECT_EQ(drive.read("err"), "converted 300 files\n");
  EXPECT_EQ(filesIn(drive.file("text")).size(), 300u);
}

TEST(CommandLineArchive, AClosedPipeIsABrokenPipe) {
  TemporaryDirectory drive;
  std::string large;
  while (large.size() < (1u << 20)) large += PARAGRAPH;
  drive.write("large.ws", large);
  // Ignored, SIGPIPE leaves the failed write to say what happened.
  ASSERT_EQ(shellIn(drive,
                    "(trap '' PIPE; $SWAPDOC to-dos -o - large.ws 2> err; echo $? > status) "
                    "| true"),
            0);
  EXPECT_EQ(drive.read("err"), "swapdoc: large.ws: standard output: Broken pipe\n");
  EXPECT_EQ(drive.read("status"), "1\n");
  ASSERT_EQ(shellIn(drive, "($SWAPDOC to-dos -o - large.ws 2> err; echo $? > status) | true"), 0);
  EXPECT_EQ(drive.read("err"), "");
  EXPECT_EQ(drive.read("status"), "141\n") << "ended by SIGPIPE";
}

TEST(CommandLineArchive, AFailureIsOneLineWhateverTheName) {
  TemporaryDirectory drive;
  drive.write("new\nline.ws", std::string(40000, 'a'));
  drive.write("esc\x1b[2J.ws", PARAGRAPH);
  drive.write("esc\x1b[2J.txt", "there");
  ASSERT_EQ(shellIn(drive, "$SWAPDOC to-dos new*.ws esc*.ws 2> err"), 1);
  EXPECT_EQ(drive.read("err"),
            "swapdoc: 'new'$'\\n''line.ws': Out of string space\n"
            "swapdoc: 'esc'$'\\033''[2J.ws': output 'esc'$'\\033''[2J.txt' exists (--force "
            "replaces it, --no-clobber skips it)\n"
            "converted 0 files, 2 failed\n");
}

// Everything a shell command sends to a terminal of 10 rows with TERM as
// given ("" for none), and its exit status.
std::pair<std::string, int> onTerminal(const TemporaryDirectory& drive, const std::string& term,
                                       const std::string& command) {
  PtyRun run;
  run.command = {"/bin/sh", "-c",
                 "cd " + shellQuoted(drive.path().string()) +
                     " && SWAPDOC=" + shellQuoted(swapdocBinary()) + " && " + command};
  run.environment = {"TERM=" + term};
  run.rows = 10;
  const PtyRun::Result result = run.run();
  return {result.terminal, result.status};
}

// A slow FILE whose name needs quoting: its progress line after a second.
TEST(CommandLineArchive, TheProgressLineFitsTheTerminalItIsOn) {
  const std::string slow =
      "mkfifo 'slow\nname.ws'; (printf 'abc\\r\\n'; sleep 1.8) > 'slow\nname.ws' & "
      "$SWAPDOC to-dos -o out.txt 'slow\nname.ws'";
  const std::string line = "swapdoc: 0 of 1 file, 0 B, 'slow'$'\\n''name.ws'";
  const std::tuple<std::string, bool> cases[] = {
      {"xterm-256color", true}, {"dumb", false}, {"", false}, {"no-such-terminal", false}};
  for (const auto& [term, erasing] : cases) {
    SCOPED_TRACE("TERM=" + term);
    TemporaryDirectory drive;
    const auto [sent, status] = onTerminal(drive, term, slow);
    EXPECT_EQ(status, 0);
    if (erasing) {
      EXPECT_NE(sent.find("\r\x1b[K" + line), std::string::npos) << sent;
      EXPECT_EQ(sent.substr(sent.size() - 4), "\r\x1b[K") << "cleared at the end";
    } else {
      EXPECT_EQ(sent.find('\x1b'), std::string::npos) << sent;
      EXPECT_NE(sent.find(line + "\r\n"), std::string::npos) << "a line of its own: " << sent;
      EXPECT_LE(std::count(sent.begin(), sent.end(), '\n'), 3) << "at most one a second";
    }
  }
}

}  // namespace
}  // namespace swapdoc::testing
