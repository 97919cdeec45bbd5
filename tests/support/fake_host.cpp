#include "support/fake_host.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace swapdoc::testing {

ScriptedKeyboard& ScriptedKeyboard::type(std::string_view text) {
  for (const char c : text) press(Key::character(c == '\n' ? 13 : static_cast<std::uint8_t>(c)));
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::paste(std::string_view text) {
  type(text);
  // All but the first came with the key before them.
  for (std::size_t at = pasted_.size() - text.size() + 1; at < pasted_.size(); ++at) {
    pasted_[at] = true;
  }
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::press(Key key) {
  keys_.push_back(key);
  pasted_.push_back(false);
  return *this;
}

Key ScriptedKeyboard::waitForKey() {
  ++waits_;
  if (keys_.empty()) return Key::breakKey();
  const Key key = keys_.front();
  keys_.pop_front();
  pasted_.pop_front();
  return key;
}

bool ScriptedKeyboard::takeBreakFlag() {
  const bool set = breakFlag_;
  breakFlag_ = false;
  return set;
}

void FakeClock::sleepUntil(Microseconds moment) {
  sleeps_.push_back(moment - now_);
  if (moment > now_) now_ = moment;
}

void RecordingSpeaker::startTone(int frequencyHz, Microseconds duration) {
  tones_.push_back({frequencyHz, duration, clock_.now()});
}

TemporaryDirectory::TemporaryDirectory() {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  const std::string name =
      "swapdoc-test-" + std::to_string(random()) + "-" + std::to_string(counter++);
  path_ = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(path_);
}

TemporaryDirectory::~TemporaryDirectory() {
  namespace fs = std::filesystem;
  std::error_code ignored;
  // A test may have taken away write permission somewhere below.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto entry = fs::recursive_directory_iterator(path_, ignored);
       entry != fs::recursive_directory_iterator(); entry.increment(ignored)) {
    if (entry->is_directory(ignored)) {
      fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ignored);
}

void TemporaryDirectory::write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(file(name), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write a fixture");
}

std::string TemporaryDirectory::read(std::string_view name) const {
  std::ifstream in(file(name), std::ios::binary);
  if (!in) throw std::runtime_error("no such file: " + std::string(name));
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool TemporaryDirectory::exists(std::string_view name) const {
  return std::filesystem::exists(file(name));
}

}  // namespace swapdoc::testing
