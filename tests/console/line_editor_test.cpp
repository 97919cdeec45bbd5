#include "services/console/line_editor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "services/console/break_stop.h"
#include "support/console_harness.h"

namespace swapdoc {
namespace {

using E = ExtendedKey;
using testing::ConsoleHarness;
using testing::ScriptedKeyboard;

struct EditCase {
  const char* name;
  std::function<void(ScriptedKeyboard&)> keys;  // Enter is added
  std::string answer;
  std::string row;  // what row 1 shows, from column 1
  int refusals;     // refusal sounds, two tones each
};

TEST(LineEditor, KeysAndWhatTheyLeave) {
  const EditCase cases[] = {
      {"typing", [](auto& k) { k.type("abc"); }, "abc", "abc", 0},
      {"Enter takes what stands right of the position",
       [](auto& k) { k.type("abc").press(E::Left).press(E::Left); }, "abc", "abc", 0},
      {"overwrite", [](auto& k) { k.type("abc").press(E::Left).press(E::Left).type("X"); }, "aXc",
       "aXc", 0},
      {"overwrite at the end lengthens", [](auto& k) { k.type("ab").press(E::Left).type("XY"); },
       "aXY", "aXY", 0},
      {"insert",
       [](auto& k) { k.type("abc").press(E::Left).press(E::Left).press(E::Insert).type("XY"); },
       "aXYbc", "aXYbc", 0},
      {"Ctrl+R is Ins", [](auto& k) { k.type("ac").press(E::Left).pressCode(18).type("b"); }, "abc",
       "abc", 0},
      {"the arrows switch insert off",
       [](auto& k) { k.type("abc").press(E::Insert).press(E::Left).type("X"); }, "abX", "abX", 0},
      {"backspace", [](auto& k) { k.type("abc").pressCode(8); }, "ab", "ab", 0},
      {"backspace in the middle closes up",
       [](auto& k) { k.type("abcd").press(E::Left).pressCode(8); }, "abd", "abd", 0},
      {"backspace at the start does nothing",
       [](auto& k) { k.type("ab").press(E::Left).press(E::Left).pressCode(8); }, "ab", "ab", 0},
      {"Del", [](auto& k) { k.type("abc").press(E::Left).press(E::Left).press(E::Delete); }, "ac",
       "ac", 0},
      {"Del at the end does nothing", [](auto& k) { k.type("abc").press(E::Delete); }, "abc", "abc",
       0},
      {"right stops at the end", [](auto& k) { k.type("ab").press(E::Right).type("c"); }, "abc",
       "abc", 0},
      {"left stops at the start",
       [](auto& k) { k.type("ab").press(E::Left).press(E::Left).press(E::Left).type("X"); }, "Xb",
       "Xb", 0},
      {"End", [](auto& k) { k.type("abc").press(E::Left).press(E::Left).press(E::End).type("d"); },
       "abcd", "abcd", 0},
      {"Ctrl+N is End", [](auto& k) { k.type("abc").press(E::Left).pressCode(14).type("d"); },
       "abcd", "abcd", 0},
      {"Ctrl+End cuts the rest",
       [](auto& k) {
         k.type("abcdef").press(E::Left).press(E::Left).press(E::Left).press(E::CtrlEnd);
       },
       "abc", "abc", 0},
      {"Esc blanks the field", [](auto& k) { k.type("abc").pressCode(27).type("x"); }, "x", "x", 0},
      {"Tab to a multiple of 8", [](auto& k) { k.type("a\tb"); }, "a      b", "a      b", 0},
      {"Ctrl+PgDn enters code 1", [](auto& k) { k.press(E::CtrlPageDown); }, "\x01", "\x01", 0},
      {"codes 128 to 255 and control codes are entered",
       [](auto& k) { k.pressCode(130).pressCode(0x13).pressCode(26); }, "\x82\x13\x1a",
       "\x82\x13\x1a", 0},
      {"refused keys change nothing",
       [](auto& k) {
         k.type("ab")
             .press(E::Up)
             .press(E::Down)
             .press(E::Home)
             .press(E::CtrlHome)
             .press(E::CtrlLeft);
         k.press(E::CtrlRight).press(E::Function).press(E::PageUp).press(E::CtrlEnter);
         for (const int c : {2, 6, 10, 11, 12, 30, 31}) k.pressCode(static_cast<std::uint8_t>(c));
       },
       "ab", "ab", 16},
  };
  for (const EditCase& c : cases) {
    ConsoleHarness h;
    c.keys(h.keys);
    h.keys.type("\n");
    LineEditor editor(h.console, h.screen);
    EXPECT_EQ(editor.readAnswer(), c.answer) << c.name;
    EXPECT_EQ(h.row(1), c.row) << c.name;
    EXPECT_EQ(h.speaker.tones().size(), static_cast<std::size_t>(2 * c.refusals)) << c.name;
  }
}

TEST(LineEditor, EnterLeavesTheCursorAtTheEditingPosition) {
  ConsoleHarness h;
  h.keys.type("abc").press(E::Left).type("\n");
  LineEditor editor(h.console, h.screen);
  editor.readAnswer();
  EXPECT_EQ(h.cursor(), std::make_pair(1, 3));
}

TEST(LineEditor, TheCursorIsShownOnlyWhileAKeyIsAwaitedInTheShapeOfTheMode) {
  ConsoleHarness h;
  struct Watching : ScriptedKeyboard {
    explicit Watching(const ScreenModel& s) : screen(s) {}
    Key waitForKey() override {
      seen.push_back(screen.cursorVisible()
                         ? (screen.cursorShape() == ScreenModel::CursorShape::Block ? 'B' : 'U')
                         : '-');
      return ScriptedKeyboard::waitForKey();
    }
    const ScreenModel& screen;
    std::string seen;
  } keys(h.screen);
  keys.type("a").press(E::Insert).type("b").press(E::Left).type("\n");
  Console console(h.screen, h.display, h.tones, keys);
  LineEditor editor(console, h.screen);
  editor.readAnswer();
  EXPECT_EQ(keys.seen, "UUBBU");
  EXPECT_FALSE(h.screen.cursorVisible());
}

TEST(LineEditor, TheLongestAnswerIs255Characters) {
  ConsoleHarness h;
  h.keys.type(std::string(256, 'x')).type("\n");
  LineEditor editor(h.console, h.screen);
  EXPECT_EQ(editor.readAnswer(), std::string(255, 'x'));
  EXPECT_EQ(h.speaker.tones().size(), 2u) << "the 256th character is refused";
}

// Keys refused at the limit as they are typed each sound their two tones,
// each waiting for the one before, as ever; keys that came at once (a
// paste) sound once between them and wait for nothing, and the answer is
// the same.
TEST(LineEditor, APasteRefusedAtTheLimitSoundsOnceAndWaitsForNothing) {
  for (const bool pasted : {false, true}) {
    ConsoleHarness h;
    h.keys.type(std::string(250, 'x'));
    if (pasted) {
      h.keys.paste(std::string(300, 'y') + "\n");
    } else {
      h.keys.type(std::string(300, 'y') + "\n");
    }
    LineEditor editor(h.console, h.screen);
    EXPECT_EQ(editor.readAnswer(), std::string(250, 'x') + std::string(5, 'y'));
    if (pasted) {
      EXPECT_EQ(h.speaker.tones().size(), 1u);
      EXPECT_TRUE(h.clock.sleeps().empty());
    } else {
      EXPECT_EQ(h.speaker.tones().size(), 2u * 295);
      EXPECT_EQ(h.clock.sleeps().size(), 2u * 295 - 1) << "each tone waits for the one before";
    }
  }
  // The last key of a paste has nothing waiting after it, and is refused
  // as a typed key is, as is a key typed after it.
  ConsoleHarness h;
  h.keys.paste(std::string(258, 'x')).type("z\n");
  LineEditor editor(h.console, h.screen);
  EXPECT_EQ(editor.readAnswer(), std::string(255, 'x'));
  EXPECT_EQ(h.speaker.tones().size(), 5u) << "the paste's one tone, then two and two";
}

TEST(LineEditor, InsertAtTheLimitIsRefusedButOverwriteIsNot) {
  ConsoleHarness h;
  h.keys.type(std::string(255, 'x')).press(E::Left).press(E::Insert).type("i");
  h.keys.press(E::Left).type("o\n");
  LineEditor editor(h.console, h.screen);
  EXPECT_EQ(editor.readAnswer(), std::string(253, 'x') + "ox");
  EXPECT_EQ(h.speaker.tones().size(), 2u);
}

TEST(LineEditor, ATabThatWouldReachTheLimitIsRefusedWhole) {
  ConsoleHarness h;
  h.keys.type(std::string(250, 'x')).type("\t\n");  // column 251 + 6 would reach 256
  LineEditor editor(h.console, h.screen);
  EXPECT_EQ(editor.readAnswer(), std::string(250, 'x'));
  EXPECT_EQ(h.speaker.tones().size(), 2u);
}

TEST(LineEditor, TabCountsScreenColumnsFromWhereTheFieldStarts) {
  ConsoleHarness h;
  h.console.moveToColumn(10);
  h.console.printText("Select:");  // the answer starts in column 17
  h.keys.type("\t\tz\n");
  LineEditor editor(h.console, h.screen);
  EXPECT_EQ(editor.readAnswer(), std::string(15, ' ') + "z");
  EXPECT_EQ(h.row(1), "         Select:" + std::string(15, ' ') + "z");
}

TEST(LineEditor, AFieldRunsOverTheEdgeAndClosesUpAcrossRows) {
  ConsoleHarness h(40);
  h.console.printText(std::string(30, '-'));
  h.keys.type(std::string(15, 'a') + "bc");
  for (int i = 0; i < 13; ++i) h.keys.press(E::Left);  // onto the first row of the field
  h.keys.press(E::Delete).type("\n");
  LineEditor editor(h.console, h.screen);
  EXPECT_EQ(editor.readAnswer(), std::string(14, 'a') + "bc");
  EXPECT_EQ(h.row(1), std::string(30, '-') + std::string(10, 'a'));
  EXPECT_EQ(h.row(2), "aaaabc") << "the second row moved left and its last cell was blanked";
}

TEST(LineEditor, TheFieldMovesUpWithTheScreen) {
  ConsoleHarness h(40);
  h.screen.placeCursor(24, 35);
  h.keys.type(
      "12345"
      "67890"
      "abc");
  for (int i = 0; i < 8; ++i) h.keys.press(E::Left);
  h.keys.press(E::Insert).type("#\n");
  LineEditor editor(h.console, h.screen);
  EXPECT_EQ(editor.readAnswer(), "12345#67890abc");
  EXPECT_EQ(h.row(23).substr(34), "12345#");
  EXPECT_EQ(h.row(24), "67890abc");
  EXPECT_EQ(h.row(25), "");
}

TEST(LineEditor, InsertingIntoAFullLastRowScrollsFirst) {
  ConsoleHarness h(40);
  h.screen.placeCursor(24, 1);
  h.keys.type(std::string(39, 'a')).press(E::Left).press(E::Insert).type("bc\n");
  LineEditor editor(h.console, h.screen);
  EXPECT_EQ(editor.readAnswer(), std::string(38, 'a') + "bca");
  EXPECT_EQ(h.row(23), std::string(38, 'a') + "bc");
  EXPECT_EQ(h.row(24), "a");
  EXPECT_EQ(h.row(25), "");
}

TEST(LineEditor, CtrlCAndABreakFlagSetBeforeTheKeyBothBreak) {
  {
    ConsoleHarness h;
    h.keys.type("ab").pressCode(3);
    LineEditor editor(h.console, h.screen);
    EXPECT_THROW(editor.readAnswer(), BreakStop);
  }
  {
    ConsoleHarness h;
    h.keys.type("ab");
    h.keys.setBreakFlag();
    LineEditor editor(h.console, h.screen);
    EXPECT_THROW(editor.readAnswer(), BreakStop);
    EXPECT_EQ(h.keys.waits(), 0) << "the flag acts before any key is read";
  }
  {
    ConsoleHarness h;
    h.keys.type("ab").breakHere();  // Ctrl+Break during the wait
    LineEditor editor(h.console, h.screen);
    EXPECT_THROW(editor.readAnswer(), BreakStop);
    EXPECT_EQ(h.row(1), "ab");
  }
}

}  // namespace
}  // namespace swapdoc
