#include "flow/program.h"

#include <string_view>

#include "flow/program_lines.h"
#include "services/console/break_stop.h"
#include "services/console/number_reading.h"

namespace swapdoc {

namespace {
constexpr std::string_view BANNER = "          ==== SWAPDOC ====          ";
constexpr std::string_view CHOICE_1 = "            1 - DOS TO WS";
constexpr std::string_view CHOICE_2 = "            2 - WS to DOS";
constexpr std::string_view CHOICE_X = "            X - exit                 ";
constexpr std::string_view SELECT = "Select:";
constexpr int SELECT_COLUMN = 10;
constexpr std::string_view DONE = "Done!";
}  // namespace

Program::Program(const HostFacilities& host, ConversionPace pace)
    : machine_(host),
      state_(machine_.store, pace),
      conversion_{machine_.console, machine_.answers, machine_.channels, state_.conversion,
                  state_.answer},
      trap_(machine_.trap, machine_.channels, machine_.console),
      patterns_(machine_.console, host.disk),
      dialogue_(machine_.answers, machine_.channels, trap_, patterns_, state_.fileName),
      dosToWordStar_(conversion_),
      wordStarToDos_(conversion_) {}

// The one way out for an error: whatever reaches the top was not taken by
// the trap, which takes errors in the file-name dialogue only, where all its
// cases resume.
int Program::run() {
  Console& console = machine_.console;
  try {
    startUp();
    mainMenu();
    return console.endProgram(machine_.channels, lines::SELECTION, RunEnd::Exit);
  } catch (const RunError& error) {
    const LineNumber line = error.line().value_or(0);
    console.reportError(error.number(), line);
    return console.endProgram(machine_.channels, line, RunEnd::ErrorReported);
  } catch (const BreakStop& stop) {
    return console.stopOnBreak(machine_.channels, stop.line().value_or(0));
  }
}

void Program::endAbruptly() noexcept {
  try {
    machine_.console.rowEnd();
    machine_.channels.closeAll();
  } catch (const std::exception&) {
    // Nothing is left to report to.
  }
}

void Program::breakAbruptly() noexcept {
  try {
    // A channel that fails to close is reported as at the completion step,
    // where the break would have been acted on.
    machine_.console.stopOnBreak(machine_.channels, lines::COMPLETION);
  } catch (const std::exception&) {
    endAbruptly();
  }
}

void Program::startUp() {
  atLine(10, [&] { trap_.install(); });
  setUpProgramState(state_, machine_.store);
}

void Program::mainMenu() {
  bool clear = true;
  for (;;) {
    if (clear) atLine(lines::MENU_TOP, [&] { machine_.console.clearScreen(); });
    drawMenu();
    state_.answer = atLine(915, [&] { return machine_.answers.promptInput(""); });
    if (state_.answer == "X" || state_.answer == "x") return;
    const int choice = selection();
    ConversionOutcome outcome = ConversionOutcome::NoInputFile;
    if (choice == 1) {
      outcome = dosToWordStar_.run(dialogue_);
    } else if (choice == 2) {
      outcome = wordStarToDos_.run(dialogue_);
    } else {
      atLine(925, [&] { machine_.console.beep(); });
      clear = true;
      continue;
    }
    clear = outcome == ConversionOutcome::NoInputFile;
    if (!clear) completion();
  }
}

void Program::drawMenu() {
  Console& console = machine_.console;
  atLine(105, [&] { console.printLine(BANNER); });
  atLine(110, [&] { console.printLine(""); });
  atLine(115, [&] { console.printLine(CHOICE_1); });
  atLine(120, [&] { console.printLine(CHOICE_2); });
  atLine(900, [&] { console.printLine(CHOICE_X); });
  atLine(905, [&] { console.printLine(""); });
  atLine(910, [&] {
    console.moveToColumn(SELECT_COLUMN);
    console.printText(SELECT);
  });
}

int Program::selection() {
  return atLine(lines::SELECTION, [&] {
    const int choice = roundToInteger(numberFromText(state_.answer.bytes()));
    if (choice < 0 || choice > 255) raiseError(errors::ILLEGAL_FUNCTION_CALL);
    return choice;
  });
}

void Program::completion() {
  atLine(lines::COMPLETION, [&] {
    machine_.channels.closeAll();
    machine_.console.beep();
    machine_.console.printLine("");
    machine_.console.printLine(DONE);
  });
}

}  // namespace swapdoc
