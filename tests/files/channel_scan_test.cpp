#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "services/console/host_stop.h"
#include "services/files/channel_io.h"
#include "services/files/stop_bytes.h"
#include "support/channel_harness.h"
#include "support/memory_file.h"

namespace swapdoc {
namespace {

using testing::ChannelHarness;
using testing::MemoryFile;

const StopBytes STOP_SETS[] = {
    StopBytes::of(0xFF, 1, {10, 13}),  // what a line read looks at
    StopBytes::of(0x7F, 31, {159}),    // what WordStar's filter does not keep
    StopBytes::of(0xFF, 31, {141}),    // the same for release 5
    StopBytes::allBut({10, 138}),      // all but the LFs
    StopBytes{},                       // nothing
    StopBytes::of(0xFF, 0, {1, 2, 3, 4}),
};

// Sixteen at a time gives what one at a time gives, wherever the stop byte
// stands and however long the span.
TEST(StopBytes, TheFirstStopByteIsFoundWhereverItStands) {
  std::minstd_rand random(5);
  for (const StopBytes& stops : STOP_SETS) {
    for (int round = 0; round < 400; ++round) {
      std::vector<std::uint8_t> bytes(random() % 70);
      // Mostly letters, so that the stop byte is found anywhere in a block.
      for (std::uint8_t& byte : bytes)
        byte = static_cast<std::uint8_t>(random() % 8 == 0 ? random() % 256 : 'a' + random() % 26);
      std::size_t expected = 0;
      while (expected < bytes.size() && !stops.contains(bytes[expected])) ++expected;
      EXPECT_EQ(bytesBeforeStop(bytes.data(), bytes.size(), stops), expected);
    }
  }
}

// Reads ahead `readSize` bytes at a time, so that windows of whole records
// and pieces of one end wherever that falls.
class ReadAheadFile : public MemoryFile {
 public:
  ReadAheadFile(std::string data, std::size_t readSize)
      : MemoryFile(data), data_(std::move(data)), readSize_(readSize) {}
  std::size_t read(std::span<std::uint8_t> into) override {
    const std::size_t count = MemoryFile::read(into);
    at_ += count;
    return count;
  }
  std::span<const std::uint8_t> readAhead() override {
    const std::size_t end = std::min(data_.size(), (at_ / readSize_ + 1) * readSize_);
    return {reinterpret_cast<const std::uint8_t*>(data_.data()) + at_, end - at_};
  }
  void skipReadAhead(std::size_t count) override {
    std::vector<std::uint8_t> skipped(count);
    read(skipped);
  }

 private:
  std::string data_;
  std::size_t readSize_;
  std::size_t at_ = 0;
};

std::string randomDocument(std::minstd_rand& random) {
  const std::size_t sizes[] = {0, 1, 127, 128, 129, 255, 256, 300, 640, 1000};
  std::string document(sizes[random() % std::size(sizes)], '\0');
  const char special[] = {'\r', '\n', '\0', '\x1a', '\x8d', '\x8a', '\x1f', '\x9f', '\x02'};
  for (char& byte : document) {
    const auto pick = random() % 100;
    byte = pick < 8    ? special[random() % std::size(special)]
           : pick < 12 ? static_cast<char>(random() % 256)
                       : static_cast<char>('a' + random() % 26);
  }
  // An end mark is rare, so that most documents are read to the end of
  // their data.
  for (char& byte : document)
    if (byte == '\x1a' && random() % 4 != 0) byte = 'z';
  return document;
}

// What a scan gives in all, asked again while it pauses.
std::pair<std::string, ScanEnd> scanWhole(ChannelTable& channels, bool text, const StopBytes& stops,
                                          std::size_t most) {
  std::string taken;
  for (;;) {
    const Scanned part = text ? scanText(channels, 1, stops, most - taken.size())
                              : scanData(channels, 1, stops, most - taken.size());
    taken.append(reinterpret_cast<const char*>(part.bytes.data()), part.bytes.size());
    if (part.end != ScanEnd::Paused) return {taken, part.end};
  }
}

// Any mix of reads, end tests, scans and looks ahead gives the same on a
// channel whose host reads ahead as on one that reads record by record; a
// scan ends where reading byte by byte would meet its first stop byte, and
// a look shows the data where it stands in the file, taking none.
TEST(ChannelScan, WindowsReadAsRecordByRecord) {
  std::minstd_rand random(11);
  for (int round = 0; round < 1500; ++round) {
    const std::string document = randomDocument(random);
    ChannelHarness h;
    ChannelTable& reference = h.channels;
    TextStore otherStore;
    ChannelTable windows(otherStore, h.faults, h.console);
    const std::size_t readSizes[] = {128, 200, 320, 1 << 16};
    reference.openForInput(1, std::make_unique<MemoryFile>(document, 128));
    windows.openForInput(
        1, std::make_unique<ReadAheadFile>(document, readSizes[random() % std::size(readSizes)]));
    for (int step = 0; step < 40; ++step) {
      const auto what = random() % 7;
      if (what == 6) {
        if (atEndOfData(windows, 1) || atEndOfData(reference, 1)) continue;
        const std::size_t at = dataTaken(reference, 1);
        ASSERT_EQ(dataTaken(windows, 1), at) << round;
        const std::size_t offset = random() % 400;
        std::vector<std::uint8_t> seen(random() % 400);
        std::vector<std::uint8_t> expected(seen.size());
        const std::size_t got = peekData(windows, 1, offset, seen);
        ASSERT_EQ(peekData(reference, 1, offset, expected), got) << round;
        ASSERT_EQ(seen, expected) << round;
        std::string padded = document;
        padded.resize((document.size() + 127) / 128 * 128, '\0');
        const std::string there = at + offset < padded.size() ? padded.substr(at + offset) : "";
        ASSERT_EQ(std::string(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(got)),
                  there.substr(0, got))
            << round;
        ASSERT_GE(
            got, std::min(seen.size(), at + offset < document.size() ? document.size() - at - offset
                                                                     : std::size_t{0}))
            << round;
        ASSERT_EQ(dataTaken(windows, 1), at) << "nothing taken";
      } else if (what == 0) {
        ASSERT_EQ(atEndOfFile(windows, 1), atEndOfFile(reference, 1)) << round;
      } else if (what == 1) {
        ASSERT_EQ(atEndOfData(windows, 1), atEndOfData(reference, 1)) << round;
      } else if (what == 2) {
        const int count = static_cast<int>(random() % 3);
        ASSERT_EQ(readBytes(windows, 1, count).bytes(), readBytes(reference, 1, count).bytes());
      } else if (what == 3) {
        if (atEndOfFile(reference, 1)) continue;
        ASSERT_EQ(readLine(windows, 1).bytes(), readLine(reference, 1).bytes()) << round;
      } else {
        const bool text = what == 4;
        const StopBytes& stops = STOP_SETS[random() % std::size(STOP_SETS)];
        const std::size_t most = random() % 400;
        const auto [taken, end] = scanWhole(windows, text, stops, most);
        const auto [expected, expectedEnd] = scanWhole(reference, text, stops, most);
        ASSERT_EQ(taken, expected) << round;
        ASSERT_EQ(end, expectedEnd) << round;
        for (const char byte : taken) {
          ASSERT_FALSE(stops.contains(static_cast<std::uint8_t>(byte)));
          if (text) {
            ASSERT_NE(byte, '\x1a');
          }
        }
        if (end == ScanEnd::Count) {
          ASSERT_EQ(taken.size(), most);
        }
        if (end == ScanEnd::Stop) {
          const std::string next(readBytes(windows, 1, 1).bytes());
          ASSERT_TRUE(stops.contains(static_cast<std::uint8_t>(next[0])));
          ASSERT_EQ(next, readBytes(reference, 1, 1).bytes());
        }
        if (end == ScanEnd::TextEnd) {
          ASSERT_TRUE(text ? atEndOfFile(windows, 1) : atEndOfData(windows, 1));
        }
      }
    }
  }
}

// A line read near the store's limit is taken when its value fits in the
// room left beside the old one, and otherwise refused with 14 though its
// bytes are taken, the value left empty: the same wherever the line stands in the window and
// however much room is left, the room for any line included.
TEST(ChannelScan, ALineNearTheStoresLimitIsTakenOrRefusedByItsLength) {
  const std::size_t anyLine = TextStore::chargeFor(LINE_LIMIT);
  for (const std::size_t length : {0u, 1u, 2u, 61u, 128u, 200u, 254u}) {
    const std::size_t charge = TextStore::chargeFor(length);
    for (const std::string& before : {std::string(), std::string(100, 'b') + "\r\n"}) {
      const std::string document = before + std::string(length, 'a') + "\r\nnext\r\n";
      for (const std::size_t room :
           {std::size_t{6}, charge - 1, charge, charge + 1, anyLine - 1, anyLine, anyLine + 1}) {
        if (room < 6) continue;
        // The store holds the open channel and the value read into, which
        // holds an old value; the room is what is left beside them.
        std::size_t held = 0;
        {
          ChannelHarness probe;
          probe.channels.openForInput(1, std::make_unique<ReadAheadFile>(document, 1 << 16));
          TextValue into(probe.store, "old");
          held = probe.store.used();
        }
        ChannelHarness h(held + room);
        h.channels.openForInput(1, std::make_unique<ReadAheadFile>(document, 1 << 16));
        TextValue into(h.store, "old");
        // Past the line before, which the store need not hold.
        ASSERT_EQ(scanText(h.channels, 1, StopBytes{}, before.size()).bytes.size(), before.size());
        ASSERT_EQ(h.store.capacity() - h.store.used(), room);
        const int error = testing::errorOf([&] { readLine(h.channels, 1, into); });
        if (charge <= room) {
          EXPECT_EQ(error, 0) << length << " " << room;
          EXPECT_EQ(into.bytes(), std::string(length, 'a')) << length << " " << room;
        } else {
          EXPECT_EQ(error, errors::OUT_OF_STRING_SPACE) << length << " " << room;
          EXPECT_TRUE(into.empty());
        }
        into.clear();
        readLine(h.channels, 1, into);
        EXPECT_EQ(into.bytes(), "next") << length << " " << room;
      }
    }
  }
}

// Writes records like any file, and asks the run to stop at its n-th one,
// once it has taken it.
class StoppingFile : public MemoryFile {
 public:
  StoppingFile(int stopAt, std::string* out) : stopAt_(stopAt), out_(out) {}
  void write(std::span<const std::uint8_t> records) override {
    out_->append(records.begin(), records.end());
    if (++writes_ == stopAt_) throw HostStop::ending(SIGTERM);
  }

 private:
  int stopAt_;
  int writes_ = 0;
  std::string* out_;
};

// A stop that comes while a line's record is written takes effect once the
// line is written: the file closed then holds whole lines.
TEST(ChannelWriting, AStopComesBetweenLines) {
  for (const std::size_t length : {50u, 1u, 126u, 127u, 300u}) {
    for (const bool byLine : {true, false}) {
      ChannelHarness h;
      std::string written;
      h.channels.openForOutput(2, std::make_unique<StoppingFile>(3, &written));
      const std::string line(length, 'q');
      int lines = 0;
      try {
        for (;;) {
          ++lines;
          if (byLine) {
            writeLine(h.channels, 2, line);
          } else {
            writeText(h.channels, 2, {line, "\x8d\n"});
          }
        }
      } catch (const HostStop& stop) {
        EXPECT_EQ(stop.signal(), SIGTERM);
      }
      h.channels.closeAll();
      const std::string ending = byLine ? "\r\n" : "\x8d\n";
      std::string expected;
      for (int i = 0; i < lines; ++i) expected += line + ending;
      ASSERT_GE(written.size(), expected.size() + 1) << length;
      EXPECT_EQ(written.substr(0, expected.size() + 1), expected + "\x1a") << length;
      EXPECT_EQ(written.size() % 128, 0u);
      EXPECT_GT(lines * (length + 2), 256u) << "the stop came while a record was written";
    }
  }
}

}  // namespace
}  // namespace swapdoc
