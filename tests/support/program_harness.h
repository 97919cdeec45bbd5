#pragma once

#include <memory>
#include <string>
#include <vector>

#include "flow/program.h"
#include "host/linux_disk.h"
#include "support/fake_host.h"

namespace swapdoc::testing {

// The whole program with a scripted keyboard, a recorded screen and a
// temporary directory as drive C:.
class ProgramHarness {
 public:
  explicit ProgramHarness(int width = 80, std::size_t storeCapacity = TextStore::FULL_CAPACITY);

  // Runs the program to its end with the keys typed so far; the exit code.
  int run();

  // A row's codes without trailing blanks.
  std::string row(int row) const;
  // Rows from..to, as above.
  std::vector<std::string> rows(int from, int to) const;
  // The index of the first row holding exactly `text`, or 0.
  int rowOf(std::string_view text) const;
  const ScreenModel& screen() const { return program_->screen(); }
  Program& program() { return *program_; }

  ScriptedKeyboard keys;
  FakeClock clock;
  RecordingSpeaker speaker{clock};
  CountingDisplay display;
  TemporaryDirectory drive;

 private:
  host::LinuxDisk disk_;
  std::unique_ptr<Program> program_;
};

}  // namespace swapdoc::testing
