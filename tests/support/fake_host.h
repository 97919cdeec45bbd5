#pragma once

#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "services/console/display.h"
#include "services/console/keyboard.h"
#include "services/console/sound.h"

namespace swapdoc::testing {

// Keys typed in advance; when they run out the keyboard acts as Ctrl+Break,
// as a script that runs out of answers does.
class ScriptedKeyboard : public Keyboard {
 public:
  // Each character as its code; "\n" is Enter.
  ScriptedKeyboard& type(std::string_view text);
  ScriptedKeyboard& press(Key key);
  ScriptedKeyboard& press(ExtendedKey key) { return press(Key::extendedKey(key)); }
  ScriptedKeyboard& pressCode(std::uint8_t code) { return press(Key::character(code)); }
  // Ctrl+Break pressed once the keys before it have been read.
  ScriptedKeyboard& breakHere() { return press(Key::breakKey()); }
  void setBreakFlag() { breakFlag_ = true; }
  // Keys that come at once, as a paste brings them: while the next key is
  // one of them, keys are waiting.
  ScriptedKeyboard& paste(std::string_view text);
  // The keys stand for a script's lines, as from a pipe.
  void setFromScript() { fromScript_ = true; }

  Key waitForKey() override;
  bool takeBreakFlag() override;
  bool keysFromScript() const override { return fromScript_; }
  bool keysWaiting() override { return !pasted_.empty() && pasted_.front(); }

  int waits() const { return waits_; }
  bool exhausted() const { return keys_.empty(); }

 private:
  std::deque<Key> keys_;
  std::deque<bool> pasted_;  // a key each: whether it came with the one before
  bool breakFlag_ = false;
  bool fromScript_ = false;
  int waits_ = 0;
};

class FakeClock : public Clock {
 public:
  Microseconds now() override { return now_; }
  void sleepUntil(Microseconds moment) override;
  void advance(Microseconds by) { now_ += by; }
  const std::vector<Microseconds>& sleeps() const { return sleeps_; }

 private:
  Microseconds now_{1000000};
  std::vector<Microseconds> sleeps_;
};

class RecordingSpeaker : public Speaker {
 public:
  struct Tone {
    int frequency;
    Microseconds duration;
    Microseconds startedAt;
  };
  explicit RecordingSpeaker(Clock& clock) : clock_(clock) {}
  void startTone(int frequencyHz, Microseconds duration) override;
  void stopTone() override { ++stops_; }
  const std::vector<Tone>& tones() const { return tones_; }
  int stops() const { return stops_; }

 private:
  Clock& clock_;
  std::vector<Tone> tones_;
  int stops_ = 0;
};

class CountingDisplay : public Display {
 public:
  void refresh() override { ++refreshes_; }
  void busy() override {}
  int refreshes() const { return refreshes_; }

 private:
  int refreshes_ = 0;
};

// A directory of its own for one test, removed afterwards.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path file(std::string_view name) const { return path_ / name; }
  void write(std::string_view name, std::string_view bytes) const;
  std::string read(std::string_view name) const;
  bool exists(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace swapdoc::testing
