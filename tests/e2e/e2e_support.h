#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/fake_host.h"
#include "tmux_pane.h"

namespace swapdoc::testing {

// Waits until `ready` holds; false after the timeout.
template <typename Ready>
bool waitUntil(Ready ready, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Whether a temporary output of the command line is in `drive`.
inline bool temporaryFilesIn(const TemporaryDirectory& drive) {
  for (const auto& entry : std::filesystem::directory_iterator(drive.path())) {
    if (entry.path().filename().string().rfind(".swapdoc-", 0) == 0) return true;
  }
  return false;
}

// Types `text` and Enter once `question` stands alone on a row.
inline void answer(TmuxPane& pane, const std::string& question, const std::string& text) {
  ASSERT_TRUE(pane.waitFor([&](const std::vector<std::string>& rows) {
    return std::any_of(rows.begin(), rows.end(),
                       [&](const std::string& row) { return row == question; });
  })) << "waiting for "
      << question << "\n"
      << pane.dump();
  pane.type(text);
  pane.press("Enter");
}

// Menu choice 2, its two option questions and the two file names.
inline void answerWordStarToDos(TmuxPane& pane, const std::string& dotCommands,
                                const std::string& enhancements, const std::string& input,
                                const std::string& output) {
  answer(pane, "         Select:", "2");
  answer(pane, "Strip or Retain dot commands (s/r):", dotCommands);
  answer(pane, "Strip or Replace print enhancements (s/r):", enhancements);
  answer(pane, "file to convert:", input);
  answer(pane, "Convert to file:", output);
}

// A run of the real binary in a tmux pane, in a directory of its own.
class TerminalRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(installed("tmux")) << "tmux is not installed: install the package tmux";
  }
  // Starts swapdoc, or a bash command around it with $SWAPDOC naming it.
  TmuxPane& start(int width = 80, int height = 25, const std::string& command = "$SWAPDOC") {
    pane_.emplace(width, height, drive.path(),
                  "SWAPDOC=" + shellQuoted(swapdocBinary()) + "; " + command);
    return *pane_;
  }
  TmuxPane& pane() { return *pane_; }

  TemporaryDirectory drive;

 private:
  std::optional<TmuxPane> pane_;
};

}  // namespace swapdoc::testing
