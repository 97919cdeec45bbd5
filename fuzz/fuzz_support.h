#pragma once

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "services/console/display.h"
#include "services/console/keyboard.h"
#include "services/console/sound.h"
#include "services/files/disk.h"

// A property every input must keep; a broken one stops the fuzzer with the
// input that broke it.
#define REQUIRE(condition)                                                         \
  do {                                                                             \
    if (!(condition)) {                                                            \
      std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                \
    }                                                                              \
  } while (false)

namespace swapdoc::fuzzing {

// Files in memory, so that a fuzzer runs thousands of conversions a second.
class MemoryDisk : public Disk {
 public:
  void put(const std::string& name, std::string bytes) { files_[name] = std::move(bytes); }
  const std::string* get(const std::string& name) const {
    const auto found = files_.find(name);
    return found == files_.end() ? nullptr : &found->second;
  }

  std::unique_ptr<HostFile> openExisting(const DiskFileName& name) override;
  std::unique_ptr<HostFile> create(const DiskFileName& name,
                                   const std::vector<FileIdentity>& held) override;
  std::vector<NameField> list(int drive) override;

 private:
  std::map<std::string, std::string> files_;
};

// Keys typed in advance, then Ctrl+Break; no sound, no display, no time.
struct QuietHost : Display, Keyboard, Speaker, Clock {
  std::deque<Key> keys;
  void type(const std::string& text) {
    for (const char c : text)
      keys.push_back(Key::character(c == '\n' ? 13 : static_cast<std::uint8_t>(c)));
  }
  void refresh() override {}
  void idle() override {}
  Key waitForKey() override {
    if (keys.empty()) return Key::breakKey();
    const Key key = keys.front();
    keys.pop_front();
    return key;
  }
  bool takeBreakFlag() override { return false; }
  void startTone(int, Microseconds) override {}
  void stopTone() override {}
  Microseconds now() override { return Microseconds{0}; }
  void sleepUntil(Microseconds) override {}
};

}  // namespace swapdoc::fuzzing
