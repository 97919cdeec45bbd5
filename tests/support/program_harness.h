#pragma once

#include <memory>
#include <string>
#include <vector>

#include "flow/program.h"
#include "host/linux_disk.h"
#include "support/fake_host.h"
#include "support/faulty_disk.h"

namespace swapdoc::testing {

// Every row as a row end leaves it, and a mark where the screen is cleared:
// what a user saw, in order, whatever scrolled away since.
class Transcript : public ScreenObserver {
 public:
  static constexpr const char* CLEARED = "<cleared>";
  void rowLeft(const ScreenModel& screen, int row) override {
    rows_.push_back(screen.rowCodes(row));
  }
  void aboutToClear(const ScreenModel&) override { rows_.emplace_back(CLEARED); }
  const std::vector<std::string>& rows() const { return rows_; }

 private:
  std::vector<std::string> rows_;
};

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
  // How many progress marks the screen shows.
  int progressMarks() const;
  // The rows left since the first one that begins with `from`, up to but not
  // including the first later one that begins with `to`.
  std::vector<std::string> transcript(std::string_view from, std::string_view to) const;
  const Transcript& fullTranscript() const { return transcript_; }
  const ScreenModel& screen() const { return program_->screen(); }
  Program& program() { return *program_; }

  ScriptedKeyboard keys;
  FakeClock clock;
  RecordingSpeaker speaker{clock};
  CountingDisplay display;
  TemporaryDirectory drive;

 private:
  host::LinuxDisk disk_;

 public:
  FaultyDisk faults{disk_};

 private:
  std::unique_ptr<Program> program_;
  Transcript transcript_;
};

// What a file written with `content` holds once it is closed: the end mark,
// then the rest of the last record as it stood in the record before (zeros
// in a file of one record).
std::string closedFile(std::string_view content);

}  // namespace swapdoc::testing
