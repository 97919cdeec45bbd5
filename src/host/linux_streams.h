#pragma once

#include <chrono>
#include <string>

#include "host/ending_signals.h"
#include "host/terminal.h"
#include "services/console/standard_streams.h"

namespace swapdoc::host {

// A status line for a terminal `columns` wide: one column short, so that it
// never wraps and a carriage return always finds its start. `text` is a
// label and fields, "label: a, b, c, ", the name's lead-in. Where the whole
// does not fit, the name is shortened in its middle ("lon...ame.ws"); where
// too little of it would be left, the label goes, then the fields from the
// last; the first field stands alone (no separator left dangling) only
// where nothing of the name fits beside it. Counted in characters of UTF-8;
// control characters are shown as "?".
std::string fittedStatus(std::string_view text, std::string_view name, std::size_t columns);

// Standard output and standard error of a command-line run, and the
// signals that stop it: Ctrl+C, SIGPIPE once standard output is gone, and
// every signal that would end the process (the ones the dialogue ends on),
// except those found ignored at the start. A stop ends the run at once, on
// whichever thread it reaches (see run_ending.h). Ctrl+Z keeps its usual
// effect, since the terminal's modes are left as they are; SIGXFSZ is
// ignored, so that a file-size limit fails the file being written as a full
// disk does.
//
// On a terminal that can erase a line the status line is redrawn in place;
// on one that cannot (TERM=dumb, or a TERM without a description) each new
// status is a line of its own, at most one a second.
class LinuxStreams : public StandardStreams {
 public:
  LinuxStreams();
  LinuxStreams(const LinuxStreams&) = delete;
  LinuxStreams& operator=(const LinuxStreams&) = delete;
  ~LinuxStreams() override;

  // Where standard output is a terminal too, a status line standing on
  // standard error is erased first and drawn again after the text.
  void writeOutput(std::string_view text) override;
  void writeError(std::string_view lines) override;
  bool errorIsTerminal() override { return errorIsTerminal_; }
  void showStatus(std::string_view text, std::string_view name) override;
  void clearStatus() override;

 private:
  using Clock = std::chrono::steady_clock;

  void setStatus(std::string drawn);

  Terminal output_;
  Terminal errors_;
  bool errorIsTerminal_;
  bool outputIsTerminal_;
  bool erasesLine_;
  std::string status_;          // the status line as drawn, empty when none stands
  Clock::time_point lastLine_;  // without erasing: the last status written
  SignalTakeover takeover_;
};

}  // namespace swapdoc::host
