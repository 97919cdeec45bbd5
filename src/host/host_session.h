#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/bell_speaker.h"
#include "host/charset.h"
#include "host/fd_keyboard.h"
#include "host/host_events.h"
#include "host/linux_disk.h"
#include "host/plain_display.h"
#include "host/system_clock.h"
#include "host/terminal.h"
#include "host/terminal_description.h"
#include "host/terminal_display.h"
#include "services/console/screen_model.h"
#include "services/files/host_facilities.h"

namespace swapdoc::host {

// Everything the program needs of Linux for one run, taken over at the
// start and given back at the end, whichever way the run ends.
class HostSession : private HostEvents::Listener {
 public:
  // Standard input and output, and the working directory as drive C:.
  // A terminal that cannot show the screen (too small, or unable to place
  // the cursor) gets a message on standard error and no session.
  static std::unique_ptr<HostSession> open();
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;
  ~HostSession() override;

  HostFacilities facilities();
  void attach(ScreenModel& screen);
  // The run is ending: no more stops are thrown.
  void ending() { events_.stopTaking(); }
  // The last frame and every mode back.
  void finish();

 private:
  HostSession(int screenWidth, bool terminalOut, bool terminalIn, bool cursorShapes);

  void suspend() override;
  void resumed() override;
  void resized() override;
  void busy() override;
  void waiting() override { terminal_.flush(); }
  TerminalSize terminalSize() const;

  int screenWidth_;
  Charset charset_;
  HostEvents events_;
  Terminal terminal_;
  bool terminalOut_;
  std::optional<TerminalDisplay> terminalDisplay_;
  std::optional<PlainDisplay> plainDisplay_;
  FdKeyboard keyboard_;
  SystemClock clock_;
  BellSpeaker speaker_;
  LinuxDisk disk_;
  bool finished_ = false;
};

}  // namespace swapdoc::host
