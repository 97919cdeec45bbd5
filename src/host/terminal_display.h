#pragma once

#include <chrono>
#include <string>

#include "host/host_events.h"
#include "host/renderer.h"
#include "host/terminal.h"
#include "host/terminal_description.h"
#include "services/console/display.h"
#include "services/console/screen_model.h"

namespace swapdoc::host {

// Shows the screen model in the top-left corner of the terminal's normal
// screen, rows 1 to 24 as its scroll region, at most one frame every few
// tens of milliseconds while the program is busy. While the window is too
// small for the screen it shows a notice instead, and the screen again once
// the window is large enough; the program goes on meanwhile.
class TerminalDisplay : public Display {
 public:
  static constexpr std::chrono::milliseconds FRAME_INTERVAL{20};
  // Row 25 stays blank, so 24 rows show the whole screen.
  static constexpr int LEAST_ROWS = ScreenModel::TEXT_ROWS;

  TerminalDisplay(Terminal& terminal, HostEvents& events, int width, int rows,
                  const TerminalTraits& traits = {});

  void attach(const ScreenModel& screen) { screen_ = &screen; }

  // The terminal taken over: what it showed moves up out of the way, and the
  // modes the renderer relies on are set.
  void start();
  // The frame, sent before the program next waits.
  void refresh() override;
  void busy() override;
  // A frame when the last one is FRAME_INTERVAL old, whatever changed.
  void frameIfDue();
  // After a resize or a stop: the terminal's content is not ours any more.
  void repaintAll(TerminalSize size);
  // The last frame, then every mode back, with the cursor where the screen
  // model leaves it so the shell goes on below.
  void finish();
  // Modes back for a stop, the cursor below the screen.
  void release();

  // What a crash handler writes to give the terminal back.
  static std::string resetSequence(const TerminalTraits& traits);

 private:
  std::string setupSequence() const;
  void showTooSmall(int columns);
  void paint();
  void render();
  void write();

  Terminal& terminal_;
  HostEvents& events_;
  int width_;
  int rows_;
  TerminalTraits traits_;
  Renderer renderer_;
  bool tooSmall_ = false;
  const ScreenModel* screen_ = nullptr;
  std::string out_;
  unsigned busyCalls_ = 0;
  std::chrono::steady_clock::time_point lastFrame_{};
};

}  // namespace swapdoc::host
