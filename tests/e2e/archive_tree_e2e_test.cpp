// A real archive tree through the real binary: -r into a tree of Markdown,
// each output what converting its file alone gives, and the manual page's
// recipes for lists of names run as they are shown.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e_support.h"
#include "support/wordstar5to7_bytes.h"

namespace swapdoc::testing {
namespace {

using namespace std::string_literals;

int shellIn(const TemporaryDirectory& drive, const std::string& command) {
  return runShell("cd " + shellQuoted(drive.path().string()) +
                  " && SWAPDOC=" + shellQuoted(swapdocBinary()) + " && " + command);
}

const std::string MEMO = "Thi\xf3 i\xf3 \x13memo\x13 text\x8d\nwit\xe8 a hy\x1fphen.\r\n\x1a";

// Four disks of documents, versions, texts and a picture, with links.
void makeArchive(const TemporaryDirectory& drive) {
  for (const char* folder :
       {"archive/DISK1/LETTERS", "archive/DISK2", "archive/DISK3", "archive/DISK4/OLD"}) {
    std::filesystem::create_directories(drive.file(folder));
  }
  drive.write("archive/DISK1/LETTERS/TO BOB.WS", MEMO);
  drive.write("archive/DISK1/CHAP.001", MEMO);
  drive.write("archive/DISK1/CHAP.002", "Secon\xe4 versio\xee \x02of\x02 it\r\n\x1a");
  drive.write("archive/DISK2/NOTES.WS", wordStar5Document("Note\xe9s\r\n\x1a"));
  drive.write("archive/DISK2/caf\xe9.ws", MEMO);
  drive.write("archive/DISK3/README.TXT", "plain DOS text\r\n\x1a");
  drive.write("archive/DISK3/LOGO.PCX", "\x0a\x05\x01\x08\0\0\0\0\x3f\0\x3f\0"s);
  drive.write("archive/DISK4/OLD/MEMO.WS", MEMO);
  std::filesystem::create_directory_symlink("../DISK2", drive.file("archive/DISK1/disk2"));
  std::filesystem::create_symlink("../DISK2/NOTES.WS", drive.file("archive/DISK3/notes.ws"));
}

const char* const OUTPUTS[] = {
    "DISK1/LETTERS/TO BOB.MD", "DISK1/CHAP.001.MD", "DISK1/CHAP.002.MD",
    "DISK2/NOTES.MD",          "DISK2/caf\xe9.md",  "DISK4/OLD/MEMO.MD",
};

// The shell lines of the manual page's example after `marker`, its
// escapes read as groff reads them.
std::string manualExample(const std::string& marker) {
  std::ifstream page(std::string(SWAPDOC_SOURCE_DIR) + "/doc/swapdoc.1");
  std::string line;
  while (std::getline(page, line) && line.find(marker) == std::string::npos) {
  }
  while (std::getline(page, line) && line != ".nf") {
  }
  std::string script;
  while (std::getline(page, line) && line != ".fi") {
    std::string plain;
    for (std::size_t at = 0; at < line.size(); ++at) {
      if (line[at] == '\\' && at + 1 < line.size()) {
        ++at;
        plain += line[at] == 'e' ? '\\' : line[at];
      } else {
        plain += line[at];
      }
    }
    // The program is the one built, wherever the line names it.
    for (std::size_t at = 0; (at = plain.find("swapdoc ", at)) != std::string::npos; at += 8) {
      if (at == 0 || plain[at - 1] == ' ') plain.replace(at, 7, "$SWAPDOC");
    }
    script += plain + "\n";
  }
  return script;
}

TEST(ArchiveTree, ATreeBecomesTheSameTreeOfMarkdown) {
  TemporaryDirectory drive;
  makeArchive(drive);
  const std::string script = manualExample("An archive tree into the same tree of Markdown");
  ASSERT_NE(script.find("$SWAPDOC to-md -r"), std::string::npos) << script;
  ASSERT_EQ(shellIn(drive, "{\n" + script + "} 2> err"), 0) << script << drive.read("err");
  EXPECT_EQ(drive.read("err"), "converted 6 files, 2 passed over (not WordStar documents)\n");
  for (const char* output : OUTPUTS) {
    std::string input = "archive/" + std::string(output);
    const std::string name = std::string(output);
    SCOPED_TRACE(name);
    ASSERT_TRUE(drive.exists("md/archive/" + name));
    input = input.substr(0, input.rfind('.'));
    if (input.find("CHAP.") == std::string::npos) input += name.ends_with(".md") ? ".ws" : ".WS";
    ASSERT_EQ(shellIn(drive, "$SWAPDOC to-md -o - " + shellQuoted(input) + " > alone"), 0);
    EXPECT_EQ(drive.read("md/archive/" + name), drive.read("alone"));
  }
  EXPECT_FALSE(drive.exists("md/archive/DISK1/disk2")) << "links are not followed";
}

// Four lists of disks, one per machine, each run stopped or not and run
// again with -n: every document once.
TEST(ArchiveTree, TheListsOfTheManualPageSplitTheWork) {
  TemporaryDirectory drive;
  makeArchive(drive);
  std::string script = manualExample("An archive too big for one machine");
  ASSERT_NE(script.find("--files0-from=part.aa"), std::string::npos) << script;
  ASSERT_EQ(shellIn(drive, "{\n" + script + "} 2> err"), 0) << script << drive.read("err");
  for (const char* part : {"part.ab", "part.ac", "part.ad"}) {
    std::string next = script.substr(script.rfind("mkdir"));
    next.replace(next.find("part.aa"), 7, part);
    ASSERT_EQ(shellIn(drive, "{\n" + next + "} 2>> err"), 0) << next;
  }
  for (const char* output : OUTPUTS)
    EXPECT_TRUE(drive.exists("md/" + std::string(output))) << output;
  std::filesystem::remove(drive.file("md/DISK1/CHAP.002.MD"));
  const std::string again = script.substr(script.rfind("mkdir"));
  std::string each = again.substr(0, again.size() - 1);
  each.replace(each.find("part.aa"), 7, "$p");
  ASSERT_EQ(shellIn(drive, "for p in part.a?; do " + each + "; done 2> again"), 0);
  EXPECT_TRUE(drive.exists("md/DISK1/CHAP.002.MD"));
  const std::string said = drive.read("again");
  EXPECT_NE(said.find("converted 1 file, 2 skipped\n"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 4) << said;
}

TEST(ArchiveTree, TheNamesAFindGives) {
  TemporaryDirectory drive;
  makeArchive(drive);
  const std::string script = manualExample("names, each output straight into");
  ASSERT_NE(script.find("--files0-from=-"), std::string::npos) << script;
  std::filesystem::create_directory(drive.file("md"));
  ASSERT_EQ(shellIn(drive, "{\n" + script + "} 2> err"), 0) << script << drive.read("err");
  EXPECT_EQ(drive.read("err"), "converted 3 files\n");
  EXPECT_TRUE(drive.exists("md/NOTES.MD"));
  EXPECT_TRUE(drive.exists("md/TO BOB.MD"));
}

}  // namespace
}  // namespace swapdoc::testing
