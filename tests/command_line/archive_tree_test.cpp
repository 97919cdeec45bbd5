// Whole archive trees on the command line: -r with and without -d, which
// files are taken, numbered versions, -n over an interrupted run, --all,
// --files0-from, and a tree of ten thousand files.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>

#include "command_line_support.h"
#include "support/archive_files.h"

namespace swapdoc {
namespace {

using testing::CommandLineRun;
using namespace std::string_literals;

const std::string MEMO = "Thi\xf3 i\xf3 \x13memo\x13 text\x8d\nwit\xe8 a hy\x1fphen.\r\n\x1a";

class ArchiveTree : public testing::CommandLineTest {
 protected:
  // Three levels: WordStar documents of both releases, numbered versions,
  // names with a blank and a byte that is not UTF-8, DOS text, a picture,
  // another program's document, links to a directory and to a file, and a
  // directory that cannot be read.
  void SetUp() override {
    using std::filesystem::create_directories;
    for (const char* folder : {"archive/DISK1/SUB", "archive/DISK2", "archive/LOCKED"}) {
      create_directories(drive.file(folder));
    }
    drive.write("archive/DISK1/LETTER.WS", MEMO);
    drive.write("archive/DISK1/CHAP.001", MEMO);
    drive.write("archive/DISK1/CHAP.002", "Secon\xe4 versio\xee \x02of\x02 it\r\n\x1a");
    drive.write("archive/DISK1/SUB/deep one.ws", testing::wordStar5Document("Deep text\r\n\x1a"));
    drive.write("archive/DISK1/SUB/odd\xff.ws", MEMO);
    drive.write("archive/DISK2/README.TXT", "plain DOS text\r\nline two\r\n\x1a");
    drive.write("archive/DISK2/PIC.PNG", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10"s);
    drive.write(
        "archive/DISK2/OTHER.DOC",
        "\x00\xd0\x7f\x9f"s + std::string(12, '\0') +
            "Grab samples \xe1\xed\x09\xe9\xe8 more \xe1\xed\x09\xe9\xe8\xe1\xed\xe9\xe8 text");
    drive.write("archive/LOCKED/hidden.ws", MEMO);
    std::filesystem::create_directory_symlink("../DISK2", drive.file("archive/DISK1/linkdir"));
    std::filesystem::create_symlink("../DISK1/LETTER.WS", drive.file("archive/DISK2/link.ws"));
    paths.unreadable.insert("archive/LOCKED");
  }

  // What to-md makes of one file converted alone.
  std::string alone(const std::string& file) {
    EXPECT_EQ(CommandLineTest::run({"to-md", "-f", "-o", "alone.md", file}).status, 0) << file;
    const std::string bytes = drive.read("alone.md");
    std::filesystem::remove(drive.file("alone.md"));
    return bytes;
  }

  std::map<std::string, std::string> outputsBelow(const std::string& folder) {
    std::map<std::string, std::string> found;
    for (const auto& [name, bytes] : files()) {
      if (name.rfind(folder, 0) == 0) found[name] = bytes;
    }
    return found;
  }
};

const char* const SUMMARY =
    "swapdoc: archive/LOCKED: Permission denied\n"
    "converted 5 files, 3 passed over (not WordStar documents), 1 failed\n";

TEST_F(ArchiveTree, KeepsTheTreeBelowTheDirectoryAndTakesTheDocumentsOnly) {
  std::filesystem::create_directory(drive.file("md"));
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    std::filesystem::remove_all(drive.file("md/archive"));
    const CommandLineRun result = run({"to-md", "-r", "-j", jobs, "-d", "md/", "archive/"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, SUMMARY);
    const std::map<std::string, std::string> expected{
        {"md/archive/DISK1/CHAP.001.MD", alone("archive/DISK1/CHAP.001")},
        {"md/archive/DISK1/CHAP.002.MD", alone("archive/DISK1/CHAP.002")},
        {"md/archive/DISK1/LETTER.MD", alone("archive/DISK1/LETTER.WS")},
        {"md/archive/DISK1/SUB/deep one.md", alone("archive/DISK1/SUB/deep one.ws")},
        {"md/archive/DISK1/SUB/odd\xff.md", alone("archive/DISK1/SUB/odd\xff.ws")},
    };
    EXPECT_EQ(outputsBelow("md/"), expected);
  }
  EXPECT_EQ(std::filesystem::status(drive.file("md/archive/DISK1/SUB")).permissions() &
                std::filesystem::perms::all,
            std::filesystem::status(drive.file("md")).permissions() & std::filesystem::perms::all)
      << "made with a new directory's permissions";
}

TEST_F(ArchiveTree, BesideEachFileWithoutADirectory) {
  const CommandLineRun result = run({"to-dos", "-r", "archive"});
  EXPECT_EQ(result.errors, SUMMARY);
  for (const char* output : {"archive/DISK1/CHAP.001.TXT", "archive/DISK1/CHAP.002.TXT",
                             "archive/DISK1/LETTER.TXT", "archive/DISK1/SUB/deep one.txt"}) {
    EXPECT_TRUE(drive.exists(output)) << output;
  }
  EXPECT_FALSE(drive.exists("archive/DISK2/README.TXT.TXT"));
  EXPECT_FALSE(drive.exists("archive/DISK2/link.txt")) << "links below a FILE are not followed";
  EXPECT_FALSE(drive.exists("archive/DISK1/linkdir/README.TXT.TXT"));
}

// An interrupted run, run again with -n, converts what is missing and
// touches nothing else.
TEST_F(ArchiveTree, NoClobberResumesARunAndCountsRight) {
  std::filesystem::create_directory(drive.file("md"));
  ASSERT_EQ(run({"to-md", "-r", "-d", "md", "archive"}).status, 1);
  std::filesystem::remove(drive.file("md/archive/DISK1/CHAP.002.MD"));
  std::filesystem::remove(drive.file("md/archive/DISK1/SUB/deep one.md"));
  drive.write("md/archive/DISK1/LETTER.MD", "kept as it was\n");
  const CommandLineRun again = run({"to-md", "-r", "-n", "-j", "3", "-d", "md", "archive"});
  EXPECT_EQ(again.errors,
            "swapdoc: archive/LOCKED: Permission denied\n"
            "converted 2 files, 3 skipped, 3 passed over (not WordStar documents), 1 failed\n");
  EXPECT_EQ(drive.read("md/archive/DISK1/LETTER.MD"), "kept as it was\n");
  EXPECT_EQ(drive.read("md/archive/DISK1/CHAP.002.MD"), alone("archive/DISK1/CHAP.002"));
  EXPECT_TRUE(drive.exists("md/archive/DISK1/SUB/deep one.md"));
}

TEST_F(ArchiveTree, VerboseNamesEachFilePassedOver) {
  const CommandLineRun result = run({"to-md", "-r", "-v", "-j", "2", "archive/DISK2"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors,
            "swapdoc: archive/DISK2/OTHER.DOC: passed over (document of another program)\n"
            "swapdoc: archive/DISK2/PIC.PNG: passed over (not text)\n"
            "swapdoc: archive/DISK2/README.TXT: passed over (DOS text)\n"
            "converted 0 files, 3 passed over (not WordStar documents)\n");
}

// --all takes every regular file; a FILE named is always converted; to-ws
// takes the texts.
TEST_F(ArchiveTree, WhatIsTakenByAllByNameAndByToWs) {
  EXPECT_EQ(run({"to-md", "-r", "--all", "archive/DISK2"}).errors, "converted 3 files\n");
  EXPECT_TRUE(drive.exists("archive/DISK2/PIC.MD"));
  EXPECT_EQ(run({"to-dos", "-r", "archive/DISK2/PIC.PNG"}).status, 0);
  EXPECT_TRUE(drive.exists("archive/DISK2/PIC.TXT"));
  // The Markdown just made is text too; each output is claimed by one file.
  const CommandLineRun texts = run({"to-ws", "-r", "-f", "-j", "1", "archive/DISK2"});
  EXPECT_EQ(texts.errors,
            "swapdoc: archive/DISK2/PIC.TXT: output archive/DISK2/PIC.WS is also the output of "
            "archive/DISK2/PIC.MD\n"
            "swapdoc: archive/DISK2/README.TXT: output archive/DISK2/README.WS is also the output "
            "of archive/DISK2/README.MD\n"
            "converted 3 files, 2 passed over (not DOS or Linux text), 2 failed\n");
  EXPECT_TRUE(drive.exists("archive/DISK2/README.WS"));
}

// info reads every file of a tree, of whatever kind, in the walk's order.
TEST_F(ArchiveTree, InfoSaysWhatEachFileOfATreeIs) {
  const CommandLineRun result = run({"info", "-r", "-j", "3", "archive"});
  EXPECT_EQ(result.status, 1);
  std::string kinds;
  for (std::size_t at = 0; at < result.output.size();) {
    const std::size_t end = result.output.find('\n', at);
    const std::string line = result.output.substr(at, end - at);
    kinds += line.substr(0, line.find(',')) + "\n";
    at = end + 1;
  }
  EXPECT_EQ(kinds,
            "archive/DISK1/CHAP.001: WordStar 3/4 document\n"
            "archive/DISK1/CHAP.002: WordStar 3/4 document\n"
            "archive/DISK1/LETTER.WS: WordStar 3/4 document\n"
            "archive/DISK1/SUB/deep one.ws: WordStar 5-7 document\n"
            "'archive/DISK1/SUB/odd'$'\\377''.ws': WordStar 3/4 document\n"
            "archive/DISK2/OTHER.DOC: document of another program\n"
            "archive/DISK2/PIC.PNG: not text\n"
            "archive/DISK2/README.TXT: DOS text\n");
  EXPECT_EQ(result.errors, "swapdoc: archive/LOCKED: Permission denied\n");
}

// Two directories of one name are kept apart by -d only as far as their
// paths differ: the same name below DIR is refused, not written twice.
TEST_F(ArchiveTree, TwoTreesOfOneNameCollideInTheOutputs) {
  std::filesystem::create_directories(drive.file("other/DISK1"));
  drive.write("other/DISK1/LETTER.WS", MEMO);
  std::filesystem::create_directory(drive.file("md"));
  const CommandLineRun result = run({"to-md", "-r", "-d", "md", "archive/DISK1", "other/DISK1"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.errors.find("swapdoc: other/DISK1/LETTER.WS: output md/DISK1/LETTER.MD is also "
                               "the output of archive/DISK1/LETTER.WS\n"),
            std::string::npos)
      << result.errors;
  EXPECT_TRUE(drive.exists("md/DISK1/SUB/deep one.md"));
}

// The names come from a list, NUL-separated, from a file or standard
// input; a directory in it is walked under -r.
TEST_F(ArchiveTree, FilesFromAListOfNames) {
  drive.write("list", "archive/DISK1/LETTER.WS\0archive/DISK1/SUB\0archive/DISK2/PIC.PNG"s);
  std::filesystem::create_directory(drive.file("md"));
  const CommandLineRun result = run({"to-md", "--files0-from=list", "-r", "-n", "-d", "md"});
  EXPECT_EQ(result.errors, "converted 4 files\n");
  EXPECT_TRUE(drive.exists("md/LETTER.MD"));
  EXPECT_TRUE(drive.exists("md/SUB/odd\xff.md"));
  EXPECT_TRUE(drive.exists("md/PIC.MD")) << "a name in the list is converted as a FILE is";
  paths.setStandardInput("archive/DISK2/README.TXT\0\0missing"s);
  const CommandLineRun fromInput = run({"to-ws", "--files0-from", "-", "-d", "md"});
  EXPECT_EQ(fromInput.errors,
            "swapdoc: standard input: invalid zero-length file name\n"
            "swapdoc: missing: No such file or directory\n"
            "converted 1 file, 2 failed\n");
  EXPECT_EQ(run({"to-md", "--files0-from=nolist"}).errors,
            "swapdoc: nolist: No such file or directory\nconverted 0 files, 1 failed\n");
}

// Ten thousand files: one summary, the progress line counting the files
// found so far, every output there.
TEST_F(ArchiveTree, TenThousandFiles) {
  for (int folder = 0; folder < 100; ++folder) {
    const std::string path = "big/" + std::to_string(folder);
    std::filesystem::create_directories(drive.file(path));
    for (int file = 0; file < 100; ++file) {
      drive.write(path + "/F" + std::to_string(file) + ".WS", "Wor\xe4 \x8d\nwrap\r\n\x1a");
    }
  }
  const CommandLineRun result = run({"to-dos", "-r", "-j", "4", "big"}, true);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "converted 10000 files\n");
  EXPECT_TRUE(drive.exists("big/99/F99.TXT"));
  EXPECT_TRUE(drive.exists("big/0/F0.TXT"));
  const std::regex shown(
      "swapdoc: [0-9]+ of [0-9]+ files, [0-9.]+ [kMG]?B, big/[0-9]+/F[0-9]+\\.WS");
  for (const std::string& line : result.statusLines) {
    EXPECT_TRUE(line.empty() || std::regex_match(line, shown)) << line;
  }
  ASSERT_FALSE(result.statusLines.empty());
  EXPECT_EQ(result.statusLines.back(), "") << "cleared at the end";
  // The first files are read while most of the tree is still to be listed.
  const auto& events = paths.events;
  const auto firstOpen = std::find_if(events.begin(), events.end(),
                                      [](const std::string& e) { return e.starts_with("open "); });
  const auto lastList = std::find(events.begin(), events.end(), "list big/99");
  EXPECT_LT(firstOpen, lastList);
}

}  // namespace
}  // namespace swapdoc
