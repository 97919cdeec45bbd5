#include "host/renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "host/pc_characters.h"
#include "support/console_harness.h"
#include "terminal_interpreter.h"

namespace swapdoc::host {
namespace {

// A terminal as the display sets it up: rows 1 to 24 scroll, no autowrap.
TerminalInterpreter preparedTerminal(int rows, int columns) {
  TerminalInterpreter terminal(rows, columns);
  terminal.feed("\x1b[?7l\x1b[1;24r");
  return terminal;
}

void expectSameScreen(const ScreenModel& model, const TerminalInterpreter& terminal, int rows,
                      const std::string& when) {
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= model.width(); ++column) {
      ASSERT_EQ(terminal.cell(row, column), std::string(glyphUtf8(model.cell(row, column).code)))
          << when << " at row " << row << ", column " << column;
    }
  }
  ASSERT_TRUE(terminal.unknown().empty()) << when;
  ASSERT_EQ(terminal.cursorVisible(), model.cursorVisible()) << when;
  if (model.cursorVisible()) {
    ASSERT_EQ(terminal.cursorRow(), model.cursorRow()) << when;
    ASSERT_EQ(terminal.cursorColumn(), model.cursorColumn()) << when;
  }
}

TEST(Renderer, FramesMatchTheModelThroughTextScrollsAndClears) {
  for (const int width : {80, 40}) {
    testing::ConsoleHarness h(width);
    TerminalInterpreter terminal = preparedTerminal(25, width);
    Renderer renderer(width, 25);
    std::mt19937 random(static_cast<unsigned>(width));
    std::string out;
    for (int frame = 0; frame < 300; ++frame) {
      const int steps = static_cast<int>(random() % 40);
      for (int step = 0; step < steps; ++step) {
        switch (random() % 9) {
          case 0:
            h.console.printLine("row " + std::to_string(random() % 1000));
            break;
          case 1:
            h.console.printText(std::string(random() % 90, static_cast<char>('a' + random() % 26)));
            break;
          case 2:
            h.console.printText("\x14");
            break;
          case 3:
            if (random() % 20 == 0) h.console.clearScreen();
            break;
          case 4:
            h.screen.setCell(static_cast<int>(1 + random() % 24),
                             static_cast<int>(1 + random() % static_cast<unsigned>(width)), ' ');
            break;
          case 5:
            h.console.writeCharacter(static_cast<std::uint8_t>(random() % 256));
            break;
          case 6:
            h.screen.showCursor(random() % 2 ? ScreenModel::CursorShape::Block
                                             : ScreenModel::CursorShape::Underline);
            break;
          case 7:
            h.screen.hideCursor();
            break;
          default:
            for (int i = 0; i < 30; ++i) h.console.rowEnd();
        }
      }
      out.clear();
      renderer.render(h.screen, out);
      terminal.feed(out);
      expectSameScreen(h.screen, terminal, 25, "frame " + std::to_string(frame));
    }
  }
}

TEST(Renderer, AnUnchangedFrameSendsNothing) {
  testing::ConsoleHarness h;
  Renderer renderer(80, 25);
  std::string out;
  h.console.printLine("hello");
  renderer.render(h.screen, out);
  out.clear();
  renderer.render(h.screen, out);
  EXPECT_EQ(out, "");
}

TEST(Renderer, ScrollsBecomeLineFeedsAtTheBottomOfTheRegion) {
  testing::ConsoleHarness h;
  Renderer renderer(80, 25);
  std::string out;
  for (int i = 0; i < 24; ++i) h.console.printLine("line " + std::to_string(i));
  renderer.render(h.screen, out);
  out.clear();
  h.console.printLine("one more");
  renderer.render(h.screen, out);
  EXPECT_EQ(out, "\x1b[24;1H\n\x1b[23;1Hone more") << "one scroll, one new row";
}

TEST(Renderer, AShortTerminalShowsRowsOneTo24) {
  testing::ConsoleHarness h;
  TerminalInterpreter terminal = preparedTerminal(24, 80);
  Renderer renderer(80, 24);
  std::string out;
  for (int i = 0; i < 40; ++i) h.console.printLine("line " + std::to_string(i));
  h.console.printText("last");
  renderer.render(h.screen, out);
  terminal.feed(out);
  expectSameScreen(h.screen, terminal, 24, "24 rows");
}

TEST(Renderer, RepaintsEverythingOnceInvalidated) {
  testing::ConsoleHarness h;
  Renderer renderer(80, 25);
  std::string out;
  h.console.printLine("kept");
  renderer.render(h.screen, out);
  renderer.invalidate();
  TerminalInterpreter terminal = preparedTerminal(25, 80);
  terminal.feed("garbage the shell wrote");
  out.clear();
  renderer.render(h.screen, out);
  terminal.feed(out);
  expectSameScreen(h.screen, terminal, 25, "after invalidate");
}

TEST(Renderer, GlyphsInTheTerminalsSetAndTheCursorShapeOnlyWhereItCanBeSet) {
  const Charset latin1("ISO-8859-1");
  struct Case {
    TerminalTraits traits;
    std::string mark;
    bool shapes;
  };
  const Case cases[] = {
      {{}, "\xc2\xb6", true},
      {{&latin1, true}, "\xb6", true},
      {{&Charset::utf8(), false}, "\xc2\xb6", false},
  };
  for (const Case& c : cases) {
    testing::ConsoleHarness h;
    Renderer renderer(80, 25, c.traits);
    h.console.printText("\x14");
    h.screen.showCursor(ScreenModel::CursorShape::Block);
    std::string out;
    renderer.render(h.screen, out);
    EXPECT_NE(out.find(c.mark), std::string::npos) << ::testing::PrintToString(out);
    EXPECT_EQ(out.find("\x1b[1 q") != std::string::npos, c.shapes) << ::testing::PrintToString(out);
    out.clear();
    h.screen.showCursor(ScreenModel::CursorShape::Underline);
    renderer.render(h.screen, out);
    EXPECT_EQ(out.find("\x1b[3 q") != std::string::npos, c.shapes) << ::testing::PrintToString(out);
  }
}

}  // namespace
}  // namespace swapdoc::host
