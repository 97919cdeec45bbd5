// Standard output as a shell sets it up: a file others wrote to first
// (opened for appending, or after another command's output) on a disk with
// room to spare, on a full one and under a file-size limit; and a pipe
// whose writer is stopped.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "e2e_support.h"
#include "support/host_limits.h"

namespace swapdoc::testing {
namespace {

int shellIn(const TemporaryDirectory& drive, const std::string& command) {
  return runShell("cd " + shellQuoted(drive.path().string()) +
                  " && SWAPDOC=" + shellQuoted(swapdocBinary()) + " && " + command);
}

// A WordStar document of about 110 KB: many records, several stretches of
// the output's buffer.
std::string bigDocument() {
  std::string document;
  for (int line = 0; line < 2000; ++line) {
    document += "Line " + std::to_string(line) + " of the lon\xe7 \x13text\x13 here\x8d\n";
    document += "and its second half.\r\n";
  }
  return document + "\x1a";
}

TEST(AppendedOutput, NothingBeforeTheOutputIsCut) {
  TemporaryDirectory drive;
  drive.write("B.WS", bigDocument());
  ASSERT_EQ(shellIn(drive, "$SWAPDOC to-dos -o whole.txt B.WS"), 0);
  const std::string whole = drive.read("whole.txt");
  ASSERT_GT(whole.size(), 100000u);
  EXPECT_EQ(shellIn(drive, "printf 'hello\\n' > app && $SWAPDOC to-dos < B.WS >> app"), 0);
  EXPECT_EQ(drive.read("app"), "hello\n" + whole);
  EXPECT_EQ(shellIn(drive, "{ printf 'hi\\n'; $SWAPDOC to-dos < B.WS; } > out"), 0);
  EXPECT_EQ(drive.read("out"), "hi\n" + whole);
  EXPECT_EQ(shellIn(drive, "{ printf 'hi\\n'; $SWAPDOC to-dos --unix < B.WS; echo end; } > unix"),
            0);
  ASSERT_EQ(shellIn(drive, "$SWAPDOC to-dos --unix -o unix.txt B.WS"), 0);
  EXPECT_EQ(drive.read("unix"), "hi\n" + drive.read("unix.txt") + "end\n");
}

// A size limit or a full disk under an append cuts only what swapdoc
// wrote, to its whole records, and never what stood there before.
TEST(AppendedOutput, ALimitOrAFullDiskKeepsWhatStoodBefore) {
  TemporaryDirectory drive;
  drive.write("B.WS", bigDocument());
  ASSERT_EQ(shellIn(drive, "$SWAPDOC to-dos -o whole.txt B.WS"), 0);
  const std::string whole = drive.read("whole.txt");
  // bash counts `ulimit -f` in KiB.
  EXPECT_EQ(shellIn(drive,
                    "printf 'hello\\n' > lim && bash -c 'ulimit -f 24; exec $0 to-dos' "
                    "$SWAPDOC < B.WS >> lim 2> err"),
            1);
  const std::size_t fitted = (24 * 1024 - 6) / 128 * 128;
  EXPECT_EQ(drive.read("lim"), "hello\n" + whole.substr(0, fitted));
  EXPECT_EQ(drive.read("err"), "swapdoc: standard input: standard output: Disk full\n");

  std::filesystem::create_directory(drive.file("small"));
  const SmallDisk small(drive.file("small"), 64 * 1024);
  if (!small.mounted()) GTEST_SKIP() << "mounting needs root";
  std::string before(20000, 'b');
  for (std::size_t at = 0; at < before.size(); at += 100) before[at] = '\n';
  drive.write("small/file", before);
  // The disk filled, then room for 8 KiB made.
  shellIn(drive,
          "dd if=/dev/zero of=small/fill bs=4096 2>/dev/null; "
          "truncate -s -8192 small/fill");
  EXPECT_EQ(shellIn(drive, "$SWAPDOC to-dos < B.WS >> small/file 2> err"), 1);
  const std::string kept = drive.read("small/file");
  ASSERT_GE(kept.size(), before.size());
  EXPECT_TRUE(kept.substr(0, before.size()) == before) << "what stood there is kept";
  const std::size_t added = kept.size() - before.size();
  EXPECT_EQ(added % 128, 0u) << "whole records";
  EXPECT_GT(added, 0u);
  EXPECT_TRUE(kept.substr(before.size()) == whole.substr(0, added));
  EXPECT_EQ(drive.read("err"), "swapdoc: standard input: standard output: Disk full\n");
}

// A stop while standard output is a pipe: its reader gets every line
// converted up to the stop, and nothing of a line cut short.
TEST(AppendedOutput, AStopLeavesAPipeWholeLines) {
  TemporaryDirectory drive;
  std::string text;
  for (int line = 0; line < 2000; ++line) {
    text += "Line " + std::to_string(line) + " of the lon\xe7 text\r\n";
  }
  drive.write("fed.ws", text);
  for (const std::string unix : {"", " --unix"}) {
    ASSERT_EQ(shellIn(drive, "$SWAPDOC to-dos" + unix + " < fed.ws > whole.txt"), 0);
    const std::string whole = drive.read("whole.txt");
    ASSERT_EQ(shellIn(drive,
                      "rm -f in out got; mkfifo in out; cat out > got & "
                      "$SWAPDOC to-dos" +
                          unix +
                          " < in > out & pid=$!; exec 3> in; cat fed.ws >&3; "
                          "sleep 0.5; kill -TERM $pid; wait $pid 2> /dev/null; echo $? > status; "
                          "exec 3>&-; wait"),
              0);
    EXPECT_EQ(drive.read("status"), "143\n") << unix;
    const std::string got = drive.read("got");
    EXPECT_TRUE(whole.starts_with(got)) << unix;
    EXPECT_TRUE(got.ends_with("\n")) << unix;
    // All but the last few lines, which wait in the program's last record
    // (128 bytes) and for the byte after them.
    const auto lines = std::count(got.begin(), got.end(), '\n');
    EXPECT_GE(lines, 1980) << unix;
  }
}

// A reader that has stopped reading, with the pipe full, holds no stop up:
// the run ends by its signal while the reader still sleeps.
TEST(AppendedOutput, AStopIsNotHeldUpByAReaderThatStoppedReading) {
  TemporaryDirectory drive;
  std::string text;
  for (int line = 0; line < 40000; ++line) text += "line " + std::to_string(line) + "\r\n";
  drive.write("fed.ws", text);
  ASSERT_EQ(shellIn(drive,
                    "mkfifo in out; sleep 8 < out & sleeper=$!; "
                    "$SWAPDOC to-dos < in > out & pid=$!; exec 3> in; cat fed.ws >&3 & "
                    "sleep 0.5; kill -TERM $pid; wait $pid 2> /dev/null; echo $? > status; "
                    "kill -0 $sleeper && echo sleeping > reader; kill $sleeper; "
                    "exec 3>&-; wait 2> /dev/null; true"),
            0);
  EXPECT_EQ(drive.read("status"), "143\n");
  EXPECT_EQ(drive.read("reader"), "sleeping\n");
}

}  // namespace
}  // namespace swapdoc::testing
