#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/shell.h"

namespace swapdoc::testing {

// The swapdoc binary under test.
std::string swapdocBinary();

// A program running in a tmux pane of a given size, on a tmux server of its
// own. The pane stays when the program has ended, so that its exit status and
// its last screen can be read.
class TmuxPane {
 public:
  TmuxPane(int width, int height, const std::filesystem::path& directory,
           const std::string& command);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // Literal text, each character a key.
  void type(std::string_view text);
  // Keys by tmux's names: Enter, Escape, Left, C-c, C-End, NPage, ...
  void press(std::string_view keys);

  // The pane's rows, trailing blanks removed.
  std::vector<std::string> screen();
  std::string row(int row);
  // The cursor as (row, column), counted from 1.
  std::pair<int, int> cursor();
  // The modes a program can leave changed, as the pane has them now: the
  // cursor's visibility, the scroll region and autowrap. A pane as it starts
  // reads "cursor shown, rows 1-<height>, wrap on".
  std::string terminalModes();

  // Waits until the screen satisfies `ready`; false after the timeout.
  bool waitFor(const std::function<bool(const std::vector<std::string>&)>& ready,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool waitForText(std::string_view text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // The program's exit status, once it has ended.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // The shell in the pane, and the terminal device the pane gives it.
  std::optional<int> pid();
  std::string tty();
  // The program the pane's shell runs, while it runs.
  std::optional<int> programPid();
  // Sends a signal to the program the pane's shell runs.
  void signalProgram(const std::string& signal);
  void resize(int width, int height);

  // Everything of the screen, for a failure message.
  std::string dump();

 private:
  std::string tmux(const std::string& arguments);
  std::string capture(const std::string& arguments);

  std::string mark_;  // the environment entry of everything the pane runs
  std::filesystem::path socket_;
  std::filesystem::path config_;
  std::filesystem::path scratch_;
};

}  // namespace swapdoc::testing
