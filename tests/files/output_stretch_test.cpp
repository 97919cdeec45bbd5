#include "services/files/output_stretch.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

#include "support/memory_file.h"

namespace swapdoc {
namespace {

// A memory file with a write room of `records` records beside what it has
// taken (none: no room at all).
class RoomyFile : public testing::MemoryFile {
 public:
  explicit RoomyFile(std::size_t records) : room_(records * RECORD_SIZE) {}
  std::span<std::uint8_t> writeRoom() override { return room_; }
  void wroteInRoom(std::size_t count) override {
    written.append(room_.begin(), room_.begin() + static_cast<std::ptrdiff_t>(count));
  }

 private:
  std::vector<std::uint8_t> room_;
};

// A channel whose record holds `filled` bytes after `before` bytes went by.
Channel channelAfter(std::size_t before, std::size_t filled, std::size_t roomRecords) {
  Channel channel;
  channel.mode = ChannelMode::Output;
  channel.file = std::make_unique<RoomyFile>(roomRecords);
  std::exception_ptr stop;
  std::string bytes;
  for (std::size_t i = 0; i < before + filled; ++i)
    bytes.push_back(static_cast<char>('A' + i % 23));
  channel.writeBytes(bytes.substr(0, before), stop);
  if (channel.validCount == static_cast<int>(RECORD_SIZE)) channel.writeRecord();
  channel.writeBytes(bytes.substr(before), stop);
  return channel;
}

struct Seen {
  std::string written;
  std::string record;
  int validCount;
  std::uint64_t recordNumber;
  bool operator==(const Seen&) const = default;
};

Seen seenOf(const Channel& channel) {
  return {static_cast<const testing::MemoryFile&>(*channel.file).written,
          std::string(channel.buffer.begin(), channel.buffer.end()), channel.validCount,
          channel.recordNumber};
}

// Bytes written through a stretch leave the file, the record (its stale
// bytes after what is filled among them) and the counts as writing them one
// by one does, wherever the record stood, in the file's room or without one.
TEST(OutputStretch, LeavesEverythingAsWritingByteByByte) {
  for (const std::size_t roomRecords : {0u, 1u, 3u}) {
    for (const std::size_t before : {0u, 128u, 200u}) {
      for (const std::size_t filled : {0u, 1u, 100u, 127u, 128u}) {
        const auto waiting = static_cast<std::size_t>(channelAfter(before, filled, 0).validCount);
        const std::size_t most = (roomRecords == 0 ? 1 : roomRecords) * RECORD_SIZE - waiting;
        for (std::size_t count = 0; count <= most; count += 7) {
          std::string bytes;
          for (std::size_t i = 0; i < count; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
          Channel oneByOne = channelAfter(before, filled, roomRecords);
          for (const char byte : bytes) oneByOne.writeByte(static_cast<std::uint8_t>(byte));
          Channel atOnce = channelAfter(before, filled, roomRecords);
          OutputStretch stretch(atOnce);
          ASSERT_GE(static_cast<std::size_t>(stretch.end() - stretch.cursor()), count);
          std::copy(bytes.begin(), bytes.end(), stretch.cursor());
          // Bytes past the ones settled are never written.
          std::fill(stretch.cursor() + count, stretch.end(), '#');
          stretch.settle(stretch.cursor() + count);
          // A full record waits in the channel until a byte follows it; in
          // the room it is written at once, which nothing can tell apart.
          if (oneByOne.validCount == static_cast<int>(RECORD_SIZE) && atOnce.validCount == 0) {
            oneByOne.writeRecord();
          }
          EXPECT_EQ(seenOf(atOnce), seenOf(oneByOne))
              << roomRecords << " records of room, " << before << " + " << filled << " bytes, "
              << count << " more";
        }
      }
    }
  }
}

}  // namespace
}  // namespace swapdoc
