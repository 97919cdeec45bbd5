// readLine and atEndOfFile against the rules read one byte at a time: the
// file completed with zero bytes to a whole record, its text ended by the
// first end mark, each line taken by the byte rules.

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "services/files/channel_io.h"
#include "services/files/channel_table.h"

namespace {

// The bytes the channel offers, as the record rules make them.
class ByteRules {
 public:
  explicit ByteRules(std::string file) : text_(std::move(file)) {
    text_.resize((text_.size() + 127) / 128 * 128, '\0');
    const std::size_t mark = text_.find('\x1a');
    if (mark != std::string::npos) text_.resize(mark);
  }
  bool atEnd() const { return at_ >= text_.size(); }
  bool take(char& byte) {
    if (atEnd()) return false;
    byte = text_[at_++];
    return true;
  }
  void putBack() { --at_; }

  // One line by the rules, byte by byte.
  std::string line() {
    std::string line;
    char byte = 0;
    take(byte);
    bool afterLineFeed = false;
    for (;;) {
      if (afterLineFeed) {
        afterLineFeed = byte == '\n';
        if (byte != '\0') line.push_back(byte);
      } else if (byte == '\r') {
        char next = 0;
        if (take(next) && next != '\n') putBack();
        return line;
      } else if (byte == '\n') {
        line.push_back(byte);
        afterLineFeed = true;
      } else if (byte != '\0') {
        line.push_back(byte);
      }
      if (line.size() == 255) return line;
      if (!take(byte)) return line;
    }
  }

 private:
  std::string text_;
  std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace swapdoc;
  const std::string file(reinterpret_cast<const char*>(data), size);
  fuzzing::ChannelsOnFile on(file);
  ChannelTable& channels = on.channels;
  TextStore& store = on.store;
  ByteRules rules(file);
  TextValue line(store);
  for (std::size_t lines = 0; lines <= size + 1; ++lines) {
    const bool end = atEndOfFile(channels, 1);
    REQUIRE(end == rules.atEnd());
    if (end) return 0;
    readLine(channels, 1, line);
    REQUIRE(line.bytes() == rules.line());
  }
  REQUIRE(false);
  return 0;
}
