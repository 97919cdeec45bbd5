// Any text as pandoc's JSON through to-ws --from's reader and writer: it
// is refused with a DocumentError, or it gives a WordStar 3/4 document of
// whole records that ends in the end mark and zeros, whose text holds only
// printable ASCII, hard returns, soft returns after a blank, the print
// codes and 1Bh ... 1Ch sequences of one PC character, and whose print
// codes are balanced at every hard return.

#include <cstdint>
#include <sstream>
#include <string>

#include "conversion/from_pandoc/pandoc_json_reader.h"
#include "fuzz_support.h"
#include "support/markdown_conversion.h"

namespace {

using namespace swapdoc;

bool printCode(unsigned char code) {
  return code == 0x02 || code == 0x13 || code == 0x14 || code == 0x16 || code == 0x18 ||
         code == 0x19;
}

void checkText(const std::string& text) {
  std::uint32_t open = 0;  // one bit a print code
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto code = static_cast<unsigned char>(text[at]);
    if (code >= 0x20 && code < 0x7F) continue;
    if (printCode(code)) {
      open ^= 1u << (code & 0x1F);
    } else if (code == 0x1B) {
      REQUIRE(at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
              text[at + 2] == '\x1c');
      at += 2;
    } else if (code == '\r') {
      REQUIRE(at + 1 < text.size() && text[at + 1] == '\n');
      REQUIRE(open == 0);
      ++at;
    } else if (code == 0x8D) {
      REQUIRE(at > 0 && text[at - 1] == ' ' && at + 1 < text.size() && text[at + 1] == '\n');
      ++at;
    } else {
      REQUIRE(false);
    }
  }
  REQUIRE(open == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  WordStarLayout layout;
  layout.margin = 10 + data[0] % 100;
  layout.emphasisUnderlined = (data[0] & 0x80) != 0;
  testing::StringSink sink;
  testing::StringSpill notes;
  try {
    WordStarDocumentWriter writer(sink, notes, layout);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    readPandocJson(in, writer);
    writer.finish();
  } catch (const DocumentError&) {
    return 0;
  }
  const std::string& document = sink.text();
  REQUIRE(document.size() % 128 == 0 && !document.empty());
  const std::size_t end = document.find('\x1a');
  REQUIRE(end != std::string::npos);
  REQUIRE(document.find_first_not_of('\0', end + 1) == std::string::npos);
  checkText(document.substr(0, end));
  return 0;
}
