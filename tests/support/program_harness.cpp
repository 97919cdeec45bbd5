#include "support/program_harness.h"

namespace swapdoc::testing {

ProgramHarness::ProgramHarness(int width, std::size_t storeCapacity)
    : disk_(drive.path().string(), nullptr),
      program_(std::make_unique<Program>(
          HostFacilities{display, keys, speaker, clock, disk_, width, storeCapacity})) {}

int ProgramHarness::run() {
  return program_->run();
}

std::string ProgramHarness::row(int row) const {
  return screen().rowCodes(row);
}

std::vector<std::string> ProgramHarness::rows(int from, int to) const {
  std::vector<std::string> texts;
  for (int r = from; r <= to; ++r)
    texts.push_back(row(r));
  return texts;
}

int ProgramHarness::rowOf(std::string_view text) const {
  for (int r = 1; r <= ScreenModel::ROW_COUNT; ++r) {
    if (row(r) == text) return r;
  }
  return 0;
}

}  // namespace swapdoc::testing
