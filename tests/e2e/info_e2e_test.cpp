// info as a catalogue is made from it: the real binary over a table of
// files, its JSON read back by python, and a standard output that fails.

#include <gtest/gtest.h>

#include "e2e_support.h"
#include "support/archive_files.h"

namespace swapdoc::testing {
namespace {

int shellIn(const TemporaryDirectory& drive, const std::string& command) {
  return runShell("cd " + shellQuoted(drive.path().string()) +
                  " && SWAPDOC=" + shellQuoted(swapdocBinary()) + " && " + command);
}

// Reads info's JSON lines and writes, for each, what a catalogue takes
// from it, checking the digest against python's own.
constexpr std::string_view CATALOGUE = R"(
import hashlib, json, sys
for line in open(sys.argv[1], encoding="utf-8"):
    entry = json.loads(line)
    with open(entry["file"], "rb") as data:
        digest = hashlib.sha256(data.read()).hexdigest()
    damage = entry["damage"]
    marks = sorted(k for k, v in damage.items() if v not in (False, 0, None))
    print(entry["file"], entry["kind"], "uncertain" if entry["uncertain"] else "sure",
          entry["release"], entry["printer"], entry["words"], entry["note_words"],
          entry["pages"], entry["whole"] == (marks == []), ",".join(marks) or "whole",
          entry["sha256"] == digest, entry["wordstar_document"])
)";

TEST(Info, TheLinesAndTheJsonOfEveryKind) {
  ASSERT_TRUE(installed("python3")) << "python3 is not installed: install the package python3";
  TemporaryDirectory drive;
  std::string names;
  std::string lines;
  for (const ArchiveFile& file : archiveFiles()) {
    drive.write(file.name, file.bytes);
    names += " " + shellQuoted(file.name);
    lines += file.name + ": " + file.line + "\n";
  }
  drive.write("catalogue.py", CATALOGUE);
  ASSERT_EQ(shellIn(drive, "$SWAPDOC info -j 4" + names + " > lines 2> err"), 0);
  EXPECT_EQ(drive.read("lines"), lines);
  EXPECT_EQ(drive.read("err"), "");
  ASSERT_EQ(shellIn(drive, "$SWAPDOC info --json -j 4" + names + " > list.json"), 0);
  ASSERT_EQ(shellIn(drive, "python3 catalogue.py list.json > read 2> err"), 0) << drive.read("err");
  const std::string read = drive.read("read");
  EXPECT_EQ(std::count(read.begin(), read.end(), '\n'), static_cast<long>(archiveFiles().size()));
  // Every object's marks agree with "whole", and every digest with python's.
  EXPECT_EQ(read.find(" False "), std::string::npos) << read;
  const std::string expected[] = {
      "ws4.ws WordStar 3/4 document sure None None 5 0 1 True whole True True",
      "thin.ws WordStar 3/4 document uncertain None None 3 0 1 True last_record_bytes True True",
      "ws5.ws WordStar 5-7 document sure 5.5 HPLJ2-25 3 5 1 True whole True True",
      "rel70.ws WordStar 5-7 document sure 7.0 HP 1 0 1 True whole True True",
      "cut.ws WordStar 5-7 document sure 5.5 HPLJ2-25 0 0 None True "
      "header_cut_short,last_record_bytes True True",
      "moved.ws WordStar 5-7 document sure 5.5 HPLJ2-25 2 0 1 True "
      "bytes_after_end_mark,style_library_misses True True",
      "print.prn WordStar print file sure None None 9 0 2 True whole True False",
      "other.doc document of another program sure None None 8 0 None True nul_bytes True False",
      "picture.png not text sure None None 0 0 None True whole True False",
      "empty empty sure None None 0 0 None True whole True False",
  };
  for (const std::string& line : expected)
    EXPECT_NE(read.find(line + "\n"), std::string::npos) << line << "\n" << read;
}

// A failed write to standard output ends the run with a message and
// status 1, as a conversion's does; so does a closed one.
TEST(Info, AStandardOutputThatFailsEndsTheRun) {
  TemporaryDirectory drive;
  drive.write("a.ws", "Thi\xf3 i\xf3 tex\xf4\r\n\x1a");
  drive.write("b.txt", "text\r\n");
  const std::pair<std::string, std::string> cases[] = {
      {"info a.ws >/dev/full", "swapdoc: standard output: Disk full\n"},
      {"info -j 2 a.ws b.txt >/dev/full", "swapdoc: standard output: Disk full\n"},
      {"info --json a.ws >&-", "swapdoc: standard output: Bad file descriptor\n"},
      {"--version >/dev/full", "swapdoc: standard output: Disk full\n"},
      {"--help >&-", "swapdoc: standard output: Bad file descriptor\n"},
      {"info --help >/dev/full", "swapdoc: standard output: Disk full\n"},
  };
  for (const auto& [command, message] : cases) {
    EXPECT_EQ(shellIn(drive, "$SWAPDOC " + command + " 2> err"), 1) << command;
    EXPECT_EQ(drive.read("err"), message) << command;
  }
}

}  // namespace
}  // namespace swapdoc::testing
