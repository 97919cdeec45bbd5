#pragma once

#include <string_view>

namespace swapdoc {

// Standard output and standard error for the command line. A signal that
// stops the run is the host's own affair: it ends the process, leaving
// nothing half made. One thread at a time uses it.
class StandardStreams {
 public:
  virtual ~StandardStreams() = default;

  // Raises RunError (DISK_FULL, or DEVICE_IO_ERROR for any other fault)
  // once standard output has failed to take all of a text; it takes nothing
  // more after that.
  virtual void writeOutput(std::string_view text) = 0;
  // Whole lines on standard error; a status line shown there is cleared
  // first and shown again after them.
  virtual void writeError(std::string_view lines) = 0;
  virtual bool errorIsTerminal() = 0;
  // One line on standard error, redrawn in place: `text` then `name`, cut
  // to the terminal's width, from the front of the name first, whose end
  // tells most.
  virtual void showStatus(std::string_view text, std::string_view name) = 0;
  virtual void clearStatus() = 0;
};

}  // namespace swapdoc
