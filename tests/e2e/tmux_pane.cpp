#include "tmux_pane.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/processes.h"

namespace swapdoc::testing {

namespace {

constexpr std::string_view PANE_MARK = "SWAPDOC_TEST_PANE";

std::string readWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path uniqueScratch() {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  auto path = std::filesystem::temp_directory_path() /
              ("swapdoc-tmux-" + std::to_string(random()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path);
  return path;
}

}  // namespace

std::string swapdocBinary() {
  const char* binary = std::getenv("SWAPDOC_BINARY");
  if (binary == nullptr) throw std::runtime_error("SWAPDOC_BINARY is not set");
  return binary;
}

TmuxPane::TmuxPane(int width, int height, const std::filesystem::path& directory,
                   const std::string& command)
    : scratch_(uniqueScratch()) {
  mark_ = std::string(PANE_MARK) + "=" + scratch_.string();
  socket_ = scratch_ / "socket";
  config_ = scratch_ / "tmux.conf";
  std::ofstream(config_) << "set -g status off\n"
                            "set -g remain-on-exit on\n"
                            "set -g history-limit 1000\n"
                            "set -g escape-time 0\n";
  // The pane outlives the program, so that its last screen stays as it
  // left it; the exit status goes to a file.
  const std::string kept = command + "; echo $? > " + shellQuoted((scratch_ / "status").string()) +
                           "; exec sleep 100000";
  tmux("new-session -d -x " + std::to_string(width) + " -y " + std::to_string(height) + " -c " +
       shellQuoted(directory.string()) + " " + shellQuoted("bash -c " + shellQuoted(kept)));
}

// The server's end hangs up on the panes; whatever outlives that (a program
// held stopped, one that ignores SIGHUP, a pane's long sleep) goes with
// everything else the server started.
TmuxPane::~TmuxPane() {
  tmux("kill-server");
  endMarked(mark_);
  std::error_code ignored;
  std::filesystem::remove_all(scratch_, ignored);
}

std::string TmuxPane::tmux(const std::string& arguments) {
  const auto out = scratch_ / "out";
  // The panes' programs, tmux among them, in a UTF-8 locale whatever the
  // tests were started in, and marked as this pane's: the server and all it
  // starts inherit the mark.
  runShell("LC_ALL=C.UTF-8 " + std::string(PANE_MARK) + "=" + shellQuoted(scratch_.string()) +
           " tmux -S " + shellQuoted(socket_.string()) + " -f " + shellQuoted(config_.string()) +
           " " + arguments + " > " + shellQuoted(out.string()) + " 2>/dev/null");
  return readWhole(out);
}

std::string TmuxPane::capture(const std::string& arguments) {
  return tmux(arguments);
}

void TmuxPane::type(std::string_view text) {
  tmux("send-keys -t 0 -l -- " + shellQuoted(text));
}

void TmuxPane::press(std::string_view keys) {
  tmux("send-keys -t 0 " + std::string(keys));
}

std::vector<std::string> TmuxPane::screen() {
  std::istringstream text(capture("capture-pane -p -t 0"));
  std::vector<std::string> rows;
  for (std::string line; std::getline(text, line);) {
    line.erase(line.find_last_not_of(' ') + 1);
    rows.push_back(line);
  }
  return rows;
}

std::string TmuxPane::row(int row) {
  const std::vector<std::string> rows = screen();
  return row >= 1 && static_cast<std::size_t>(row) <= rows.size()
             ? rows[static_cast<std::size_t>(row - 1)]
             : "";
}

std::pair<int, int> TmuxPane::cursor() {
  std::istringstream text(capture("display-message -p -t 0 '#{cursor_y} #{cursor_x}'"));
  int row = -1;
  int column = -1;
  text >> row >> column;
  return {row + 1, column + 1};
}

std::string TmuxPane::terminalModes() {
  std::istringstream text(
      capture("display-message -p -t 0 "
              "'#{cursor_flag} #{scroll_region_upper} #{scroll_region_lower} #{wrap_flag}'"));
  int cursor = -1;
  int upper = -1;
  int lower = -1;
  int wrap = -1;
  text >> cursor >> upper >> lower >> wrap;
  return std::string(cursor == 1 ? "cursor shown" : "cursor hidden") + ", rows " +
         std::to_string(upper + 1) + "-" + std::to_string(lower + 1) +
         (wrap == 1 ? ", wrap on" : ", wrap off");
}

bool TmuxPane::waitFor(const std::function<bool(const std::vector<std::string>&)>& ready,
                       std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (ready(screen())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return ready(screen());
}

bool TmuxPane::waitForText(std::string_view text, std::chrono::milliseconds timeout) {
  return waitFor(
      [text](const std::vector<std::string>& rows) {
        for (const std::string& row : rows) {
          if (row.find(text) != std::string::npos) return true;
        }
        return false;
      },
      timeout);
}

std::optional<int> TmuxPane::waitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::istringstream text(readWhole(scratch_ / "status"));
    int status = -1;
    if (text >> status) return status;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::optional<int> TmuxPane::pid() {
  std::istringstream text(capture("display-message -p -t 0 '#{pane_pid}'"));
  int pid = 0;
  if (text >> pid) return pid;
  return std::nullopt;
}

std::string TmuxPane::tty() {
  std::string name = capture("display-message -p -t 0 '#{pane_tty}'");
  name.erase(name.find_last_not_of("\n") + 1);
  return name;
}

std::optional<int> TmuxPane::programPid() {
  const std::optional<int> shell = pid();
  if (!shell) return std::nullopt;
  const auto out = scratch_ / "program";
  runShell("pgrep -P " + std::to_string(*shell) + " > " + shellQuoted(out.string()));
  std::istringstream text(readWhole(out));
  int program = 0;
  if (text >> program) return program;
  return std::nullopt;
}

void TmuxPane::signalProgram(const std::string& signal) {
  if (const std::optional<int> shell = pid()) {
    runShell("pkill -" + signal + " -P " + std::to_string(*shell));
  }
}

void TmuxPane::resize(int width, int height) {
  tmux("resize-window -t 0 -x " + std::to_string(width) + " -y " + std::to_string(height));
}

std::string TmuxPane::dump() {
  std::string text;
  int number = 1;
  for (const std::string& row : screen()) text += std::to_string(number++) + "|" + row + "\n";
  return text;
}

}  // namespace swapdoc::testing
