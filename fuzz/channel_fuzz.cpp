// Any file read line by line or byte by byte: lines of at most 255 bytes
// with no zero byte and no end mark, an end reached within the file's
// length, and nothing but end marks after it. Read by spans of data, a look
// ahead shows the data where it stands in the file, and takes none.

#include <algorithm>
#include <array>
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

  channels.openForInput(3, "IN");
  for (std::size_t step = 1; !atEndOfData(channels, 3); ++step) {
    const std::uint64_t at = dataTaken(channels, 3);
    for (const std::size_t offset : {std::size_t{0}, std::size_t{1}, std::size_t{200}, size}) {
      std::array<std::uint8_t, 4> seen{};
      const std::size_t got = peekData(channels, 3, offset, seen);
      const std::size_t from = at + offset;
      REQUIRE(got >= std::min<std::size_t>(seen.size(), from < size ? size - from : 0));
      for (std::size_t i = 0; i < got; ++i)
        REQUIRE(seen[i] == (from + i < size ? data[from + i] : 0));
    }
    REQUIRE(dataTaken(channels, 3) == at);
    static constexpr StopBytes NO_STOP{};
    REQUIRE(scanData(channels, 3, NO_STOP, step % 300).bytes.size() <= step % 300);
    REQUIRE(step <= size + 128);
  }
  channels.closeAll();
  REQUIRE(store.used() == TextStore::chargeFor(3) + 3 * TextStore::CHANNEL_RECORD_SIZE);
  return 0;
}
