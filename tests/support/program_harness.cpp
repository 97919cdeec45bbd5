#include "support/program_harness.h"

namespace swapdoc::testing {

ProgramHarness::ProgramHarness(int width, std::size_t storeCapacity)
    : disk_(drive.path().string(), nullptr),
      program_(std::make_unique<Program>(
          HostFacilities{display, keys, speaker, clock, faults, width, storeCapacity})) {
  program_->screen().setObserver(&transcript_);
}

int ProgramHarness::run() {
  return program_->run();
}

std::string ProgramHarness::row(int row) const {
  return screen().rowCodes(row);
}

std::vector<std::string> ProgramHarness::rows(int from, int to) const {
  std::vector<std::string> texts;
  for (int r = from; r <= to; ++r) texts.push_back(row(r));
  return texts;
}

int ProgramHarness::rowOf(std::string_view text) const {
  for (int r = 1; r <= ScreenModel::ROW_COUNT; ++r) {
    if (row(r) == text) return r;
  }
  return 0;
}

std::vector<std::string> ProgramHarness::transcript(std::string_view from,
                                                    std::string_view to) const {
  std::vector<std::string> rows;
  bool started = false;
  for (const std::string& row : transcript_.rows()) {
    if (!started && row.rfind(from, 0) == 0) started = true;
    if (!started) continue;
    if (!rows.empty() && row.rfind(to, 0) == 0) break;
    rows.push_back(row);
  }
  return rows;
}

int ProgramHarness::progressMarks() const {
  int marks = 0;
  for (int r = 1; r <= ScreenModel::ROW_COUNT; ++r) {
    for (const char code : row(r)) marks += code == '\x14' ? 1 : 0;
  }
  return marks;
}

std::string closedFile(std::string_view content) {
  std::string file(content);
  file.push_back('\x1a');
  const std::size_t lastRecord = (file.size() - 1) / 128 * 128;
  while (file.size() % 128 != 0) {
    file.push_back(lastRecord == 0 ? '\0' : file[file.size() - 128]);
  }
  return file;
}

}  // namespace swapdoc::testing
