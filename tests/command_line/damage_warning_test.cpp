// What the command line says of a WordStar 5 to 7 document with damaged
// sequences: a warning on standard error, once for each file, naming where
// the first one begins; the file still counts as converted. The dialogue
// shows nothing of it.

#include <gtest/gtest.h>

#include "command_line_support.h"
#include "support/program_harness.h"

namespace swapdoc::testing {
namespace {

using namespace std::string_literals;

std::string sequence(int type, const std::string& contents) {
  const std::size_t length = 1 + contents.size() + 3;
  const std::string lengthBytes{static_cast<char>(length & 0xFF), static_cast<char>(length >> 8)};
  return "\x1d" + lengthBytes + static_cast<char>(type) + contents + lengthBytes + "\x1d";
}

const std::string HEADER = sequence(0, "HPLJ2-25" + std::string(113, '\0'));
const std::string FONT = sequence(9, "\x02\xed\x02\x21\x04"s);

// The font tag with its first length byte two too high.
std::string damagedFont() {
  std::string font = FONT;
  font[1] = static_cast<char>(font[1] + 2);
  return font;
}

class DamageWarnings : public CommandLineTest {
 protected:
  void SetUp() override {
    drive.write("sound.ws", HEADER + "Text" + FONT + "\r\n");
    drive.write("one.ws", HEADER + "Text" + damagedFont() + " and more\r\n");
    drive.write("three.ws", HEADER + "ab" + damagedFont() + "cd" + damagedFont() + "ef\x1d\r\n");
    std::string header = HEADER;
    header[2] = '\x01';
    drive.write("header.ws", header + "text\r\n");
    drive.write("fails.ws", HEADER + damagedFont() + std::string(40000, 'x'));
  }
};

TEST_F(DamageWarnings, OncePerFileWithTheOffsetOfTheFirst) {
  ASSERT_EQ(drive.read("one.ws")[132], '\x1d') << "offsets count from 0";
  ASSERT_EQ(drive.read("three.ws")[130], '\x1d');
  const std::string warnings =
      "swapdoc: one.ws: damaged WordStar sequence at byte 132, read on as text\n"
      "swapdoc: three.ws: 3 damaged WordStar sequences, the first at byte 130, read on as text\n"
      "swapdoc: header.ws: damaged WordStar sequence at byte 0, read on as text\n";
  const CommandLineRun all = run({"to-dos", "sound.ws", "one.ws", "three.ws", "header.ws"});
  EXPECT_EQ(all.status, 0) << "a warning is no failure";
  EXPECT_EQ(all.errors, warnings + "converted 4 files\n");
  EXPECT_EQ(drive.read("one.txt").substr(0, 18), "Text\xed! and more\r\n\x1a")
      << "what is left of the font tag prints as text";

  const CommandLineRun quiet =
      run({"to-dos", "-q", "-f", "sound.ws", "one.ws", "three.ws", "header.ws"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.errors, warnings) << "-q keeps the warnings";

  const CommandLineRun mixed = run({"to-dos", "-f", "missing.ws", "one.ws", "fails.ws"});
  EXPECT_EQ(mixed.status, 1);
  EXPECT_EQ(mixed.errors,
            "swapdoc: missing.ws: No such file or directory\n"
            "swapdoc: one.ws: damaged WordStar sequence at byte 132, read on as text\n"
            "swapdoc: fails.ws: Out of string space\n"
            "converted 1 file, 2 failed\n")
      << "a file that fails is reported for its failure alone";

  paths.setStandardInput(drive.read("three.ws"));
  const CommandLineRun filter = run({"to-dos"});
  EXPECT_EQ(filter.status, 0);
  EXPECT_EQ(filter.errors,
            "swapdoc: standard input: 3 damaged WordStar sequences, the first at byte 130, "
            "read on as text\n");
}

// A damaged opening 1Dh is named where it stands, and the end mark and print
// codes among the bytes after it do not end or mark the text.
TEST_F(DamageWarnings, ADamagedOpeningIsNamedWhereItStands) {
  std::string note = sequence(3, "\x01\x00Note\x1a\x02"s);
  note[0] = ']';
  drive.write("opening.ws", HEADER + "Text" + note + " and more\r\n");
  ASSERT_EQ(drive.read("opening.ws")[132], ']');
  const CommandLineRun converted = run({"to-dos", "-q", "opening.ws"});
  EXPECT_EQ(converted.status, 0);
  EXPECT_EQ(converted.errors,
            "swapdoc: opening.ws: damaged WordStar sequence at byte 132, read on as text\n");
  EXPECT_EQ(drive.read("opening.txt").substr(0, 20), "TextNote and more\r\n\x1a");
}

// The same document through the dialogue: the screen is what a sound one
// of as many lines gives.
TEST_F(DamageWarnings, TheDialogueShowsNothingOfThem) {
  std::vector<std::vector<std::string>> screens;
  for (const char* name : {"sound.ws", "one.ws"}) {
    ProgramHarness h;
    h.drive.write("IN.WS", drive.read(name));
    h.keys.type("2\n\n\nIN.WS\nOUT.TXT\nx\n");
    EXPECT_EQ(h.run(), 0);
    screens.push_back(h.fullTranscript().rows());
    const std::vector<std::string> shown = h.rows(1, 24);
    screens.back().insert(screens.back().end(), shown.begin(), shown.end());
  }
  EXPECT_EQ(screens[0], screens[1]);
}

}  // namespace
}  // namespace swapdoc::testing
