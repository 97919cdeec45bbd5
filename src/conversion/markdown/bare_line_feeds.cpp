#include "conversion/markdown/bare_line_feeds.h"

#include "services/text/byte_values.h"

namespace swapdoc {

bool hardReturnsWithoutCr(std::span<const std::uint8_t> text) {
  bool bare = false;
  bool soft = false;
  std::uint8_t last = 0;
  for (const std::uint8_t byte : text) {
    if (byte == EOF_MARK) break;
    if ((byte & LOW_BITS) == LF) {
      if (last == CR) return false;
      if (last == SOFT_CR) {
        soft = true;
      } else {
        bare = true;
      }
    }
    last = byte;
  }
  return bare && soft;
}

}  // namespace swapdoc
