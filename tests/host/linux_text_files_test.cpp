#include "host/linux_text_files.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/mman.h>

#include <algorithm>

#include "host/linux_file.h"
#include "services/files/channel.h"
#include "support/memory_disk_calls.h"
#include "support/memory_file.h"

namespace swapdoc::host {
namespace {

using testing::MemoryDiskCalls;
using testing::MemoryFile;

// Everything a reader delivers, asked for `ask` bytes at a time.
std::string readAll(HostFile& file, std::size_t ask) {
  std::string all;
  std::vector<std::uint8_t> buffer(ask);
  for (;;) {
    const std::size_t got = file.read(buffer);
    all.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
    if (got < ask) return all;
  }
}

TEST(DosTwinReader, AnLfThatFollowsNoCrGetsOneAndTheDataEndsWithTheEndMark) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "\x1a"},
      {"a\nb", "a\r\nb\x1a"},
      {"a\r\nb\n", "a\r\nb\r\n\x1a"},
      {"\n\n", "\r\n\r\n\x1a"},
      {"a\r\r\n", "a\r\r\n\x1a"},
      // A text that holds its end mark already gets no second one.
      {"a\rb\n\x1a\n", "a\rb\r\n\x1a\r\n"},
      {"\x1a", "\x1a"},
      {std::string(200, 'x') + "\n" + std::string(100, 'y'),
       std::string(200, 'x') + "\r\n" + std::string(100, 'y') + "\x1a"},
      {std::string(125, 'x') + "\n", std::string(125, 'x') + "\r\n\x1a"},
  };
  for (const auto& [linux, dos] : cases) {
    // However the file below and the channel above cut the bytes.
    for (const std::size_t piece : {1u, 3u, 1u << 20}) {
      for (const std::size_t ask : {1u, 2u, 128u}) {
        DosTwinReader reader(std::make_unique<MemoryFile>(linux, piece));
        EXPECT_EQ(readAll(reader, ask), dos) << linux << " " << piece << " " << ask;
      }
    }
  }
  DosTwinReader reader(std::make_unique<MemoryFile>());
  EXPECT_EQ(reader.identity(), (FileIdentity{7, 9}));
}

// What the reader offers read ahead is the twin's next bytes: taken from
// there a piece at a time, between reads of a record, they make the twin.
TEST(DosTwinReader, WhatItHoldsReadAheadIsTheTwinsNextBytes) {
  std::string linux;
  std::string dos;
  for (int line = 0; linux.size() < 300'000; ++line) {
    const std::string text(static_cast<std::size_t>(line % 90), static_cast<char>('a' + line % 26));
    const bool cr = line % 7 == 0;
    linux += text + (cr ? "\r\n" : "\n");
    dos += text + "\r\n";
  }
  dos += "\x1a";
  for (const std::size_t piece : {std::size_t{100}, std::size_t{1} << 20}) {
    DosTwinReader reader(std::make_unique<MemoryFile>(linux, piece));
    std::string all;
    std::vector<std::uint8_t> record(128);
    for (int turn = 0;; ++turn) {
      const std::span<const std::uint8_t> ahead = reader.readAhead();
      const std::size_t taken = ahead.size() / (1 + turn % 3);
      all.append(ahead.begin(), ahead.begin() + static_cast<std::ptrdiff_t>(taken));
      reader.skipReadAhead(taken);
      const std::size_t got = reader.read(record);
      all.append(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(got));
      if (got < record.size()) break;
    }
    EXPECT_EQ(all, dos) << "pieces of " << piece;
  }
}

TEST(DosTwinReader, TheEndMarkComesOnceHoweverOftenTheEndIsRead) {
  DosTwinReader reader(std::make_unique<MemoryFile>("ab", 1u << 20));
  std::vector<std::uint8_t> buffer(128);
  ASSERT_EQ(reader.read(buffer), 3u);
  EXPECT_EQ(buffer[2], 26);
  EXPECT_EQ(reader.read(buffer), 0u);
  EXPECT_EQ(reader.read(buffer), 0u);
}

std::string written(const std::vector<std::string>& writes) {
  auto file = std::make_unique<MemoryFile>();
  MemoryFile& below = *file;
  LinuxTextWriter writer(std::move(file));
  for (const std::string& bytes : writes) {
    writer.write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  }
  writer.close();
  EXPECT_TRUE(below.closed);
  return below.written;
}

TEST(LinuxTextWriter, CrLfBecomesLfAndTheEndMarkEndsTheText) {
  const std::string filler(100, '\0');
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"a\r\nb\r\n\x1a" + filler}, "a\nb\n"},
      {{"a\r", "\nb\r\n\x1a"}, "a\nb\n"},
      {{"a\rb\r\n\x1a"}, "a\rb\n"},
      {{"x\r"}, "x\r"},
      {{"x\r\x1a"}, "x\r"},
      {{"one\r\n\x1a"
        "old record",
        "filler of a second record"},
       "one\n"},
      {{"\x82t\xe1 \x9b\xff\r\n\x1a"}, "\xc3\xa9t\xc3\x9f \xc2\xa2\xc2\xa0\n"},
      {{"\x1f\x7f\r\n\x1a"}, "\x1f\x7f\n"},
      // Runs longer than a block, a byte that changes on either side of
      // a block's edge.
      {{std::string(15, 'a') + "\x82" + std::string(31, 'b') + "\r\r\n" + std::string(40, 'c') +
        "\x1a" + std::string(40, 'd')},
       std::string(15, 'a') + "\xc3\xa9" + std::string(31, 'b') + "\r\n" + std::string(40, 'c')},
      {{std::string(33, 'e') + "\r", "\n" + std::string(17, 'f') + "\r", "g\r\n"},
       std::string(33, 'e') + "\n" + std::string(17, 'f') + "\rg\n"},
  };
  for (const auto& [writes, text] : cases) {
    EXPECT_EQ(written(writes), text) << ::testing::PrintToString(writes);
  }
}

// Records put in the writer's room come out as the same records written:
// over the host's file, the room it gives once the first records are out,
// with line ends, PC characters and a CR held across the edges.
TEST(LinuxTextWriter, RecordsInItsRoomComeOutAsWrittenOnes) {
  std::string text;
  for (int line = 0; text.size() < 40 * RECORD_SIZE; ++line) {
    text += std::string(static_cast<std::size_t>(line % 70), 'a') + (line % 3 == 0 ? "\x82" : "") +
            (line % 5 == 0 ? "\r" : "\r\n");
  }
  text += "\x1a";
  text.resize((text.size() + RECORD_SIZE - 1) / RECORD_SIZE * RECORD_SIZE, '\0');
  const auto bytes = [&](std::size_t from, std::size_t count) {
    return std::span(reinterpret_cast<const std::uint8_t*>(text.data()) + from, count);
  };
  MemoryDiskCalls calls;
  {
    LinuxTextWriter writer(std::make_unique<LinuxFile>(::memfd_create("out", MFD_CLOEXEC),
                                                       LinuxFile::Use::Writing, FileIdentity{},
                                                       nullptr, calls, 16 * RECORD_SIZE));
    std::size_t at = 0;
    std::size_t roomUsed = 0;
    while (at < text.size()) {
      const std::span<std::uint8_t> room = writer.writeRoom();
      const std::size_t count = std::min({room.size(), 3 * RECORD_SIZE, text.size() - at});
      if (count == 0) {
        writer.write(bytes(at, RECORD_SIZE));
        at += RECORD_SIZE;
        continue;
      }
      std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(at), count, room.begin());
      writer.wroteInRoom(count);
      at += count;
      roomUsed += count;
    }
    writer.close();
    EXPECT_GT(roomUsed, text.size() / 2) << "the room is there once the first records are out";
  }
  EXPECT_EQ(calls.data, written({text}));
}

}  // namespace
}  // namespace swapdoc::host
