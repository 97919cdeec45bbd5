#include "host/plain_display.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "host/write_all.h"

namespace swapdoc::host {

PlainDisplay::PlainDisplay(int outputFd, const Charset& charset)
    : outputFd_(outputFd), charset_(charset) {
  for (std::size_t code = 0; code < glyphs_.size(); ++code) {
    const std::string_view glyph = charset.glyph(static_cast<std::uint8_t>(code));
    if (glyph.empty() || glyph.size() > glyphs_[code].bytes.size()) continue;
    std::copy(glyph.begin(), glyph.end(), glyphs_[code].bytes.begin());
    glyphs_[code].size = static_cast<std::uint8_t>(glyph.size());
  }
}

void PlainDisplay::attach(ScreenModel& screen) {
  screen_ = &screen;
  screen.setObserver(this);
}

void PlainDisplay::rowLeft(const ScreenModel& screen, int row) {
  emit(screen, row);
}

void PlainDisplay::aboutToClear(const ScreenModel& screen) {
  const int row = screen.cursorRow();
  if (!screen.rowBlank(row) && !(row == emittedRow_ && screen.rowVersion(row) == emittedVersion_)) {
    emit(screen, row);
  }
}

void PlainDisplay::finish() {
  if (screen_ != nullptr) aboutToClear(*screen_);
  flush();
}

void PlainDisplay::emit(const ScreenModel& screen, int row) {
  std::span<const ScreenModel::Cell> cells = screen.rowCells(row);
  while (!cells.empty() && cells.back().code == BLANK) cells = cells.first(cells.size() - 1);
  std::size_t at = pending_.size();
  pending_.resize(at + cells.size() * sizeof(ShortGlyph::bytes) + 1);
  for (const ScreenModel::Cell& cell : cells) {
    const ShortGlyph& glyph = glyphs_[cell.code];
    if (glyph.size == 0) {
      const std::string_view bytes = charset_.glyph(cell.code);
      pending_.resize(at);
      pending_ += bytes;
      at = pending_.size();
      pending_.resize(at + cells.size() * sizeof(ShortGlyph::bytes) + 1);
      continue;
    }
    std::memcpy(pending_.data() + at, glyph.bytes.data(), sizeof glyph.bytes);
    at += glyph.size;
  }
  pending_[at++] = '\n';
  pending_.resize(at);
  emittedRow_ = row;
  emittedVersion_ = screen.rowVersion(row);
}

// What a failed write leaves is dropped: nobody reads the output any more.
void PlainDisplay::flush() {
  writeAll(outputFd_, pending_.data(), pending_.size());
  pending_.clear();
}

}  // namespace swapdoc::host
