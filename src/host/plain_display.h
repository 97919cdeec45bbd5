#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/charset.h"
#include "services/console/display.h"
#include "services/console/screen_model.h"

namespace swapdoc::host {

// The screen for an output that is no terminal: each row written as one line
// of text in the locale's character set once a row end leaves it, with no
// escape sequences.
class PlainDisplay : public Display, public ScreenObserver {
 public:
  explicit PlainDisplay(int outputFd, const Charset& charset = Charset::utf8());

  void attach(ScreenModel& screen);

  void refresh() override { flush(); }
  void busy() override {
    if (pending_.size() >= FLUSH_SIZE) flush();
  }
  void rowLeft(const ScreenModel& screen, int row) override;
  void aboutToClear(const ScreenModel& screen) override;
  // The row the cursor stands on, if anything is written in it.
  void finish();

 private:
  static constexpr std::size_t FLUSH_SIZE = 1 << 16;
  void emit(const ScreenModel& screen, int row);
  void flush();

  // The bytes of each code's glyph, where they are few, so that a row is
  // written a cell at a time without measuring.
  struct ShortGlyph {
    std::array<char, 4> bytes{};
    std::uint8_t size = 0;  // 0: longer, as the charset has it
  };

  int outputFd_;
  const Charset& charset_;
  std::array<ShortGlyph, 256> glyphs_;
  ScreenModel* screen_ = nullptr;
  std::string pending_;
  std::uint64_t emittedVersion_ = 0;
  int emittedRow_ = 0;
};

}  // namespace swapdoc::host
