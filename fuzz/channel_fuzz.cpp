// Any file read line by line or byte by byte: lines of at most 255 bytes
// with no zero byte and no end mark, an end reached within the file's
// length, and nothing but end marks after it.

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "services/console/console.h"
#include "services/errors/run_error.h"
#include "services/files/channel_io.h"
#include "services/files/channel_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace swapdoc;
  fuzzing::ChannelsOnFile on(std::string(reinterpret_cast<const char*>(data), size));
  ChannelTable& channels = on.channels;
  TextStore& store = on.store;
  channels.openForInput(2, "IN");

  TextValue line(store);
  std::size_t reads = 0;
  while (!atEndOfFile(channels, 1)) {
    readLine(channels, 1, line);
    REQUIRE(line.length() <= LINE_LIMIT);
    REQUIRE(line.bytes().find('\0') == std::string_view::npos);
    REQUIRE(line.bytes().find('\x1a') == std::string_view::npos);
    REQUIRE(++reads <= size + 128);
  }
  try {
    readLine(channels, 1, line);
    REQUIRE(false);
  } catch (const RunError& error) {
    REQUIRE(error.number() == errors::INPUT_PAST_END);
  }

  std::size_t bytes = 0;
  while (!atEndOfFile(channels, 2)) {
    readBytes(channels, 2, 1, line);
    REQUIRE(line.length() == 1 && line.firstCode() != 26);
    REQUIRE(++bytes <= size + 128);
  }
  readBytes(channels, 2, 3, line);
  REQUIRE(line == "\x1a\x1a\x1a");
  channels.closeAll();
  REQUIRE(store.used() == TextStore::chargeFor(3) + 2 * TextStore::CHANNEL_RECORD_SIZE);
  return 0;
}
