#pragma once

#include <string>
#include <vector>

#include <termios.h>

namespace swapdoc::testing {

// One run of the swapdoc binary (or of a command that runs it) on a
// pseudo-terminal of its own (its controlling terminal), with standard input
// and output each the terminal or a pipe, so that the bytes it sends and the
// settings it leaves can be read exactly.
struct PtyRun {
  // The program and its arguments; the swapdoc binary alone when empty.
  std::vector<std::string> command;
  // "NAME=value" added to the environment; TERM is xterm-256color and
  // LC_ALL C.UTF-8 unless given here. "NAME=" alone removes NAME.
  std::vector<std::string> environment;
  bool terminalIn = true;
  bool terminalOut = true;
  // Waiting on the terminal before the program starts, typed while the
  // terminal still works a line at a time.
  std::string typedBeforeStart;
  // Typed once the program has taken the terminal (or, without a terminal
  // for input, standard input's whole content).
  std::string keys;
  int rows = 25;
  int columns = 80;

  struct Result {
    std::string terminal;  // everything the terminal was sent
    std::string piped;     // standard output, when it is a pipe
    int status = -1;       // the exit status, 128 + n for signal n
    termios before{};
    termios after{};
    // The terminal's output processing, as the program left it while it ran.
    bool outputProcessingWhileRunning = false;
  };
  Result run() const;
};

bool sameSettings(const termios& a, const termios& b);

}  // namespace swapdoc::testing
