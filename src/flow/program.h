#pragma once

#include "conversion/dos_to_wordstar.h"
#include "conversion/wordstar_to_dos.h"
#include "flow/error_trap.h"
#include "flow/file_dialogue.h"
#include "flow/machine.h"
#include "flow/pattern_step.h"
#include "flow/program_state.h"

namespace swapdoc {

// One run of swapdoc: start-up, then the main menu until "X", a break or an
// error that no trap takes. Every way out passes through the end of the
// run, which closes all channels.
class Program {
 public:
  // `pace` is the converters' (ConversionPace): at once unless a test
  // holds them to their statements.
  explicit Program(const HostFacilities& host, ConversionPace pace = ConversionPace::AtOnce);

  // Returns the exit code.
  int run();
  // The run stopped from outside (a signal, a fault of the program itself):
  // every channel is closed as well as it can be, and the screen ends its
  // row so that whatever comes next starts on a fresh one.
  void endAbruptly() noexcept;
  // Ctrl+C pressed twice during a conversion: "*Break*" at once, and every
  // channel closed with what was written so far.
  void breakAbruptly() noexcept;

  ScreenModel& screen() { return machine_.screen; }
  ChannelTable& channels() { return machine_.channels; }
  const ProgramState& state() const { return state_; }
  const TextStore& store() const { return machine_.store; }

 private:
  void startUp();
  void mainMenu();
  void drawMenu();
  // The selection's number, or ILLEGAL_FUNCTION_CALL or NUMERIC_OVERFLOW
  // at line 920.
  int selection();
  void completion();

  Machine machine_;
  ProgramState state_;
  ConversionContext conversion_;
  ErrorTrap trap_;
  PatternStep patterns_;
  FileDialogue dialogue_;
  DosToWordStar dosToWordStar_;
  WordStarToDos wordStarToDos_;
};

}  // namespace swapdoc
