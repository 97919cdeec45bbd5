// The scripts behind `make install`, `make uninstall`, `make lint`,
// `make test` and the package's changelog, run as the build runs them.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "e2e_support.h"

namespace swapdoc::testing {
namespace {

std::string tool(const std::string& name) {
  return shellQuoted(SWAPDOC_SOURCE_DIR "/tools/" + name);
}

// Every path under `root`, directories marked with a trailing slash.
std::set<std::string> treeOf(const std::filesystem::path& root) {
  std::set<std::string> tree;
  if (!std::filesystem::exists(root)) return tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string path = std::filesystem::relative(entry.path(), root).string();
    tree.insert(entry.is_directory() ? path + "/" : path);
  }
  return tree;
}

// Runs `command` with its output in scratch's file `log`; its exit status.
int logged(TemporaryDirectory& scratch, const std::string& command) {
  return runShell(command + " > " + shellQuoted(scratch.file("log").string()) + " 2>&1");
}

TEST(Install, ThenUninstallLeavesEachPrefixAsItWas) {
  TemporaryDirectory scratch;
  // One prefix with things of its own, as /usr/local has; one not there yet.
  const std::filesystem::path used = scratch.path() / "used";
  std::filesystem::create_directories(used / "share/man");
  std::filesystem::create_directories(used / "bin");
  scratch.write("used/bin/other", "someone else's\n");
  const std::filesystem::path fresh = scratch.path() / "fresh/prefix";
  const std::set<std::string> before = treeOf(scratch.path());
  const std::string record = shellQuoted(scratch.file("record").string());
  const auto install = [&](const std::filesystem::path& prefix) {
    return logged(scratch, tool("install.sh") + " " + shellQuoted(SWAPDOC_BUILD_DIR) + " " +
                               shellQuoted(prefix.string()) + " " + record);
  };
  const auto uninstall = [&](const std::filesystem::path& prefix) {
    return logged(scratch,
                  tool("uninstall.sh") + " " + shellQuoted(prefix.string()) + " " + record);
  };

  ASSERT_EQ(install(used), 0) << scratch.read("log");
  ASSERT_EQ(install(fresh), 0) << scratch.read("log");
  for (const auto& prefix : {used, fresh}) {
    for (const char* file :
         {"bin/swapdoc", "share/man/man1/swapdoc.1.gz", "share/bash-completion/completions/swapdoc",
          "share/doc/swapdoc/changelog.gz", "share/doc/swapdoc/copyright",
          "share/swapdoc/page-break.lua"}) {
      EXPECT_TRUE(std::filesystem::exists(prefix / file)) << prefix << " " << file;
    }
  }
  TemporaryDirectory drive;
  drive.write("IN.TXT", "one\r\n\x1a");
  EXPECT_EQ(runShell("cd " + shellQuoted(drive.path().string()) +
                     " && printf '1\\nIN.TXT\\nOUT\\nx\\n' | " +
                     shellQuoted((fresh / "bin/swapdoc").string()) + " > log"),
            0);
  EXPECT_EQ(drive.read("OUT").substr(0, 6), "one\r\n\x1a") << "the installed program runs";

  ASSERT_EQ(uninstall(used), 0) << scratch.read("log");
  EXPECT_TRUE(std::filesystem::exists(fresh / "bin/swapdoc")) << "the other prefix keeps its copy";
  ASSERT_EQ(uninstall(fresh), 0) << scratch.read("log");
  std::set<std::string> after = treeOf(scratch.path());
  after.erase("log");
  EXPECT_EQ(after, before);
  EXPECT_EQ(scratch.read("used/bin/other"), "someone else's\n");

  EXPECT_EQ(uninstall(used), 1) << "nothing is left to take away";
  EXPECT_NE(scratch.read("log").find("nothing was installed"), std::string::npos)
      << scratch.read("log");
}

TEST(Lint, WithoutRunClangTidyItFailsAndSaysWhatToInstall) {
  TemporaryDirectory scratch;
  std::filesystem::create_directories(scratch.path() / "empty");
  const int status =
      logged(scratch,
             "shell=$(command -v bash); PATH=" + shellQuoted((scratch.path() / "empty").string()) +
                 " \"$shell\" " + tool("lint.sh") + " " + shellQuoted(SWAPDOC_BUILD_DIR) + " " +
                 shellQuoted(SWAPDOC_SOURCE_DIR));
  EXPECT_EQ(status, 1);
  EXPECT_NE(scratch.read("log").find("apt-get install clang-tidy"), std::string::npos)
      << scratch.read("log");
  EXPECT_EQ(scratch.read("log").find("no findings"), std::string::npos);
}

// The package's changelog is NEWS.md's releases as Debian writes them: each
// heading an entry dated by its day, each item a line, backticks and
// comments gone; a NEWS.md whose newest release is not the version fails.
TEST(Changelog, IsMadeFromNewsAndRefusesAnotherVersion) {
  TemporaryDirectory scratch;
  scratch.write("NEWS.md",
                "# news\n\nIntroduction.\n\n## 2.0.0 (2027-01-03)\n\n"
                "- `to-md` at last,\n  on two lines.\n<!-- trim unless it lands -->\n"
                "- One more.\n\n## 1.0.0 (2026-02-28)\n\n- First.\n");
  const auto made = [&](const std::string& version) {
    return logged(scratch, "sh " + shellQuoted(SWAPDOC_SOURCE_DIR "/doc/changelog-from-news.sh") +
                               " " + shellQuoted(scratch.file("NEWS.md").string()) + " " + version +
                               " 'A B <a@b.example>' " +
                               shellQuoted(scratch.file("changelog").string()));
  };
  ASSERT_EQ(made("2.0.0"), 0) << scratch.read("log");
  EXPECT_EQ(scratch.read("changelog"),
            "swapdoc (2.0.0) unstable; urgency=medium\n\n"
            "  * to-md at last,\n    on two lines.\n  * One more.\n\n"
            " -- A B <a@b.example>  Sun, 03 Jan 2027 00:00:00 +0000\n\n"
            "swapdoc (1.0.0) unstable; urgency=medium\n\n  * First.\n\n"
            " -- A B <a@b.example>  Sat, 28 Feb 2026 00:00:00 +0000\n");
  EXPECT_EQ(made("2.0.1"), 1);
  EXPECT_NE(scratch.read("log").find("the newest release"), std::string::npos)
      << scratch.read("log");
}

// A build tree of its own with the given CTest lines.
void writeStage(TemporaryDirectory& scratch, const std::string& name, const std::string& tests) {
  std::filesystem::create_directories(scratch.file(name + "-source"));
  scratch.write(name + "-source/CMakeLists.txt", "cmake_minimum_required(VERSION 3.20)\nproject(" +
                                                     name + " NONE)\nenable_testing()\n" + tests);
  ASSERT_EQ(logged(scratch, "cmake -S " + shellQuoted(scratch.file(name + "-source").string()) +
                                " -B " + shellQuoted(scratch.file(name).string())),
            0)
      << scratch.read("log");
}

// The last `count` lines of a text.
std::vector<std::string> lastLines(const std::string& text, std::size_t count) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (lines.size() > count) lines.erase(lines.begin(), lines.end() - static_cast<long>(count));
  return lines;
}

// A finding fails the run and is said once, though two files include the
// header it is in; clean sources pass.
TEST(Lint, AFindingFailsTheRunAndIsSaidOnce) {
  ASSERT_TRUE(installed("run-clang-tidy"))
      << "run-clang-tidy is not installed: install the package clang-tidy";
  TemporaryDirectory scratch;
  std::filesystem::create_directories(scratch.file("source/src/lib"));
  std::filesystem::create_directories(scratch.file("build"));
  std::filesystem::copy_file(SWAPDOC_SOURCE_DIR "/.clang-tidy", scratch.file("source/.clang-tidy"));
  const std::string source = scratch.file("source").string();
  const auto lint = [&](const std::string& header) {
    // Included as the program's sources include their headers.
    scratch.write("source/src/lib/shared.h", header);
    scratch.write("source/src/one.cpp",
                  "#include \"lib/shared.h\"\nint one() { return twice(1); }\n");
    scratch.write("source/src/two.cpp",
                  "#include \"lib/shared.h\"\nint two() { return twice(2); }\n");
    std::string commands = "[";
    for (const char* file : {"one.cpp", "two.cpp"}) {
      const std::string path = source + "/src/" + file;
      commands += std::string(commands.size() > 1 ? "," : "") + "{\"directory\": \"" +
                  scratch.file("build").string() + "\", \"command\": \"c++ -std=c++20 -I" + source +
                  "/src -c " + path + "\", \"file\": \"" + path + "\"}";
    }
    scratch.write("build/compile_commands.json", commands + "]\n");
    return logged(scratch, tool("lint.sh") + " " + shellQuoted(scratch.file("build").string()) +
                               " " + shellQuoted(source) + " 2");
  };
  EXPECT_EQ(lint("#pragma once\ninline int twice(int n) {\n  if (n > 0)\n    return 2 * n;\n"
                 "  return 0;\n}\n"),
            1);
  const std::string log = scratch.read("log");
  EXPECT_EQ(lastLines(log, 2),
            (std::vector<std::string>{
                source + "/src/lib/shared.h:3:13: warning: statement should be inside braces "
                         "[readability-braces-around-statements]",
                "clang-tidy: 1 finding"}))
      << log;
  EXPECT_EQ(lint("#pragma once\ninline int twice(int n) { return 2 * n; }\n"), 0)
      << scratch.read("log");
  EXPECT_NE(scratch.read("log").find("clang-tidy: no findings"), std::string::npos);
}

TEST(TestSummary, EveryStageIsSummedAndOneFailureFailsTheRun) {
  TemporaryDirectory scratch;
  const std::string pass = "add_test(NAME passes COMMAND ${CMAKE_COMMAND} -E true)\n";
  writeStage(scratch, "good",
             pass +
                 "add_test(NAME skips COMMAND ${CMAKE_COMMAND} -E false)\n"
                 "set_tests_properties(skips PROPERTIES SKIP_RETURN_CODE 1)\n");
  writeStage(scratch, "bad", pass + "add_test(NAME fails COMMAND ${CMAKE_COMMAND} -E false)\n");
  writeStage(scratch, "none", "");
  const auto stage = [&](const std::string& name) {
    return shellQuoted(name + ":" + scratch.file(name).string() + ":the " + name + " stage");
  };

  EXPECT_EQ(logged(scratch, tool("run-tests.sh") + " 2 " + stage("good") + " " + stage("bad")), 1);
  EXPECT_EQ(
      lastLines(scratch.read("log"), 2),
      (std::vector<std::string>{
          "== all stages: good 1 passed, 0 failed, 1 skipped of 2; bad 1 passed, 1 failed of 2",
          "tests: 2 passed, 1 failed, 1 skipped"}))
      << scratch.read("log");

  EXPECT_EQ(logged(scratch, tool("run-tests.sh") + " 2 " + stage("bad") + " " + stage("good")), 1)
      << "a failure in an earlier stage";
  EXPECT_EQ(logged(scratch, tool("run-tests.sh") + " 2 " + stage("good")), 0)
      << scratch.read("log");
  EXPECT_EQ(logged(scratch, tool("run-tests.sh") + " 2 " + stage("good") + " " + stage("none")), 1);
  EXPECT_NE(scratch.read("log").find("none gave no result"), std::string::npos)
      << scratch.read("log");
}

// The terminal gets a stage's failures and its result, the full log every
// line; a lint that cannot look fails the run, named in the summary.
TEST(TestSummary, TheTerminalShowsFailuresAndTheFullLogHasEverything) {
  TemporaryDirectory scratch;
  writeStage(scratch, "mixed",
             "add_test(NAME quietly_passes COMMAND ${CMAKE_COMMAND} -E true)\n"
             "add_test(NAME loudly_fails COMMAND ${CMAKE_COMMAND} -E false)\n");
  const std::string full = scratch.file("full.log").string();
  const std::string stage = shellQuoted("mixed:" + scratch.file("mixed").string() + ":mixed");
  EXPECT_EQ(logged(scratch, tool("run-tests.sh") + " --log " + shellQuoted(full) + " 2 " + stage),
            1);
  const std::string shown = scratch.read("log");
  const std::string logged_in_full = scratch.read("full.log");
  EXPECT_EQ(shown.find("quietly_passes"), std::string::npos) << shown;
  EXPECT_NE(shown.find("loudly_fails"), std::string::npos) << shown;
  EXPECT_NE(logged_in_full.find("quietly_passes"), std::string::npos) << logged_in_full;
  EXPECT_EQ(lastLines(shown, 3),
            (std::vector<std::string>{"the full log: " + full,
                                      "== all stages: mixed 1 passed, 1 failed of 2",
                                      "tests: 1 passed, 1 failed"}))
      << shown;

  writeStage(scratch, "good", "add_test(NAME passes COMMAND ${CMAKE_COMMAND} -E true)\n");
  EXPECT_EQ(logged(scratch, tool("run-tests.sh") + " --lint " +
                                shellQuoted(scratch.file("no-such-tree").string()) + " 2 " +
                                shellQuoted("good:" + scratch.file("good").string() + ":good")),
            1);
  EXPECT_EQ(lastLines(scratch.read("log"), 2),
            (std::vector<std::string>{"== all stages: lint failed; good 1 passed, 0 failed of 1",
                                      "tests: 1 passed, 0 failed"}))
      << scratch.read("log");
}

// The process numbers a stage's test wrote to `name` in scratch.
int pidIn(TemporaryDirectory& scratch, const std::string& name) {
  std::istringstream text(scratch.read(name));
  int pid = 0;
  text >> pid;
  return pid;
}

TEST(TestSummary, ProcessesTheTestsLeftRunningAreNamedEndedAndFailTheRun) {
  TemporaryDirectory scratch;
  // One left running, one held stopped once it is sleep, their outputs away
  // from ctest's.
  const std::string running = scratch.file("running").string();
  const std::string stopped = scratch.file("stopped").string();
  writeStage(
      scratch, "leaves",
      "add_test(NAME leaves COMMAND sh -c [=[exec </dev/null >/dev/null 2>&1; "
      "sleep 3001 & echo $! > " +
          running +
          "; sleep 3002 & held=$!; until [ \"$(cat /proc/$held/comm)\" = sleep ]; do :; done; " +
          "kill -STOP $held; echo $held > " + stopped + "]=])\n");
  EXPECT_EQ(logged(scratch, tool("run-tests.sh") + " 2 " +
                                shellQuoted("leaves:" + scratch.file("leaves").string() + ":left")),
            1);
  const std::string log = scratch.read("log");
  EXPECT_NE(log.find("== still running after the tests, now ended:\n"), std::string::npos) << log;
  const int runningPid = pidIn(scratch, "running");
  const int stoppedPid = pidIn(scratch, "stopped");
  EXPECT_NE(log.find(std::to_string(runningPid) + " S sleep 3001"), std::string::npos) << log;
  EXPECT_NE(log.find(std::to_string(stoppedPid) + " T sleep 3002"), std::string::npos) << log;
  EXPECT_NE(log.find("; processes left running: 2\n"), std::string::npos) << log;
  for (const int pid : {runningPid, stoppedPid}) {
    EXPECT_TRUE(waitUntil([&] { return !std::filesystem::exists("/proc/" + std::to_string(pid)); }))
        << pid << " is ended";
  }
}

}  // namespace
}  // namespace swapdoc::testing
