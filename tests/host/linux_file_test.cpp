#include "host/linux_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/linux_disk.h"
#include "host/signals.h"
#include "support/channel_harness.h"
#include "support/filling_disk_calls.h"

namespace swapdoc::host {
namespace {

using testing::errorOf;
using testing::FillingDiskCalls;
using testing::TemporaryDirectory;

constexpr std::uint64_t STRETCH_RECORDS = LinuxFile::BUFFER_SIZE / RECORD_SIZE;
// A file's first records go through before any room is reserved.
constexpr std::uint64_t FIRST = LinuxFile::FIRST_RECORDS_THROUGH;

// Record n of a test file: its number's letter, 128 times.
std::string recordBytes(std::uint64_t n) {
  return std::string(RECORD_SIZE, static_cast<char>('a' + n % 26));
}

std::string recordsUpTo(std::uint64_t count) {
  std::string bytes;
  for (std::uint64_t n = 0; n < count; ++n) bytes += recordBytes(n);
  return bytes;
}

std::unique_ptr<HostFile> createOut(LinuxDisk& disk) {
  NameField name;
  name.fill(' ');
  std::copy_n("OUT", 3, name.begin());
  return disk.create({Device::Disk, CURRENT_DRIVE, name}, {});
}

// Writes records one at a time, as the channels do, until one fails or
// `count` are written; the number of the one that failed, or `count`.
std::uint64_t writeRecords(HostFile& file, std::uint64_t count, int& error) {
  for (std::uint64_t n = 0; n < count; ++n) {
    const std::string record = recordBytes(n);
    error = errorOf([&] {
      file.write({reinterpret_cast<const std::uint8_t*>(record.data()), record.size()});
    });
    if (error != 0) return n;
  }
  return count;
}

TEST(LinuxFile, RecordsWaitInTheBufferWhereRoomIsReserved) {
  TemporaryDirectory drive;
  FillingDiskCalls calls;
  LinuxDisk disk(drive.path().string(), nullptr, calls);
  const std::unique_ptr<HostFile> file = createOut(disk);
  int error = 0;
  ASSERT_EQ(writeRecords(*file, FIRST, error), FIRST);
  EXPECT_EQ(calls.writes, static_cast<int>(FIRST)) << "the first records one by one";
  EXPECT_EQ(calls.reservations, 0);
  ASSERT_EQ(writeRecords(*file, FIRST + 4 * STRETCH_RECORDS + 3, error),
            FIRST + 4 * STRETCH_RECORDS + 3);
  EXPECT_EQ(calls.writes, static_cast<int>(FIRST) + 4)
      << "then one write a full buffer, none a record";
  EXPECT_EQ(calls.reservations, 5);
  file->close();
  EXPECT_EQ(calls.writes, static_cast<int>(FIRST) + 5);
  EXPECT_EQ(drive.read("OUT"), recordsUpTo(FIRST) + recordsUpTo(FIRST + 4 * STRETCH_RECORDS + 3));
}

// Fills the write room with records, as many as `most`, and says they are
// written; how many there were room for.
std::uint64_t writeInRoom(HostFile& file, std::uint64_t from, std::uint64_t most) {
  const std::span<std::uint8_t> room = file.writeRoom();
  const std::uint64_t count = std::min<std::uint64_t>(most, room.size() / RECORD_SIZE);
  for (std::uint64_t n = 0; n < count; ++n) {
    const std::string record = recordBytes(from + n);
    std::copy(record.begin(), record.end(),
              room.begin() + static_cast<std::ptrdiff_t>(n * RECORD_SIZE));
  }
  file.wroteInRoom(count * RECORD_SIZE);
  return count;
}

// The write room is the reserved stretch the buffer still takes, so that
// nothing put there can fail; with no room reserved, or none the disk
// would give, there is none, and the records go by write() as before.
TEST(LinuxFile, TheWriteRoomIsWhatTheReservedBufferStillTakes) {
  TemporaryDirectory drive;
  FillingDiskCalls calls;
  LinuxDisk disk(drive.path().string(), nullptr, calls);
  const std::unique_ptr<HostFile> file = createOut(disk);
  int error = 0;
  EXPECT_TRUE(file->writeRoom().empty()) << "the first records go through";
  ASSERT_EQ(writeRecords(*file, FIRST, error), FIRST);
  EXPECT_EQ(file->writeRoom().size(), LinuxFile::BUFFER_SIZE) << "a stretch reserved when asked";
  EXPECT_EQ(writeInRoom(*file, 0, 5), 5u);
  ASSERT_EQ(writeRecords(*file, 1, error), 1u);
  EXPECT_EQ(file->writeRoom().size(), LinuxFile::BUFFER_SIZE - 6 * RECORD_SIZE);
  EXPECT_EQ(writeInRoom(*file, 6, STRETCH_RECORDS), STRETCH_RECORDS - 6);
  EXPECT_TRUE(file->writeRoom().empty()) << "a full buffer is written by write() alone";
  EXPECT_EQ(calls.writes, static_cast<int>(FIRST));
  file->close();
  const std::string expected = recordsUpTo(FIRST) + recordsUpTo(5) + recordBytes(0) +
                               recordsUpTo(STRETCH_RECORDS).substr(6 * RECORD_SIZE);
  EXPECT_EQ(drive.read("OUT"), expected);

  for (const bool canReserve : {false, true}) {
    FillingDiskCalls refusing;
    refusing.canReserve = canReserve;
    refusing.room = 3 * RECORD_SIZE;
    LinuxDisk small(drive.path().string(), nullptr, refusing);
    const std::unique_ptr<HostFile> nearlyFull = createOut(small);
    EXPECT_TRUE(nearlyFull->writeRoom().empty()) << canReserve;
    EXPECT_EQ(writeRecords(*nearlyFull, 5, error), 3u) << "the fourth record fails as before";
    EXPECT_EQ(error, errors::DISK_FULL);
  }
}

// The record that does not fit fails as it is written, whatever the disk or
// the limit; the file keeps exactly the records before it and is closed.
TEST(LinuxFile, ARecordThatDoesNotFitFailsAsItIsWritten) {
  struct Case {
    const char* name;
    std::optional<std::uint64_t> room;
    bool canReserve;
    std::uint64_t limit;
    std::uint64_t failing;  // the record that does not fit
  };
  const std::uint64_t none = FillingDiskCalls::NO_LIMIT;
  const Case cases[] = {
      {"room for 100 records and a half", 100 * RECORD_SIZE + 64, true, none, 100},
      {"room for exactly the first stretch", STRETCH_RECORDS * RECORD_SIZE, true, none,
       STRETCH_RECORDS},
      {"room in the second stretch", (STRETCH_RECORDS + 88) * RECORD_SIZE + 10, true, none,
       STRETCH_RECORDS + 88},
      {"no room at all", 0, true, none, 0},
      {"a disk that cannot reserve", 10 * RECORD_SIZE, false, none, 10},
      {"a size limit", std::nullopt, true, 700 * RECORD_SIZE + 50, 700},
      {"a size limit below a record", std::nullopt, true, 100, 0},
      {"a size limit and a disk that cannot reserve", std::nullopt, false, 3 * RECORD_SIZE, 3},
  };
  for (const Case& c : cases) {
    TemporaryDirectory drive;
    FillingDiskCalls calls;
    calls.room = c.room;
    calls.canReserve = c.canReserve;
    calls.limit = c.limit;
    LinuxDisk disk(drive.path().string(), nullptr, calls);
    const std::unique_ptr<HostFile> file = createOut(disk);
    int error = 0;
    EXPECT_EQ(writeRecords(*file, 2 * STRETCH_RECORDS + 1, error), c.failing) << c.name;
    EXPECT_EQ(error, errors::DISK_FULL) << c.name;
    EXPECT_FALSE(calls.crossedLimit) << c.name << ": the limit is never written across";
    const int writes = calls.writes;
    EXPECT_EQ(errorOf([&] { file->close(); }), 0) << c.name << ": already closed";
    EXPECT_EQ(calls.writes, writes) << c.name;
    EXPECT_EQ(drive.read("OUT"), recordsUpTo(c.failing)) << c.name;
  }
}

// Without reservations every record is written through, so that a full
// disk is found at its record.
TEST(LinuxFile, ADiskThatCannotReserveIsWrittenRecordByRecord) {
  TemporaryDirectory drive;
  FillingDiskCalls calls;
  calls.canReserve = false;
  LinuxDisk disk(drive.path().string(), nullptr, calls);
  const std::unique_ptr<HostFile> file = createOut(disk);
  int error = 0;
  writeRecords(*file, 40, error);
  EXPECT_EQ(calls.writes, 40);
  EXPECT_EQ(calls.reservations, 1) << "asked once";
  file->close();
  EXPECT_EQ(drive.read("OUT"), recordsUpTo(40));
}

// A limit lowered while the file is written is found only by the host's
// write, whose signal the program ignores: still a full disk, with the whole
// records below the limit kept.
TEST(LinuxFile, ALimitLoweredWhileWritingIsAFullDisk) {
  TemporaryDirectory drive;
  LinuxDisk disk(drive.path().string(), nullptr);
  const std::unique_ptr<HostFile> file = createOut(disk);
  int error = 0;
  ASSERT_EQ(writeRecords(*file, FIRST + 10, error), FIRST + 10);
  std::signal(SIGXFSZ, SIG_DFL);
  signals::install();
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit lowered = saved;
  lowered.rlim_cur = (FIRST + 5) * RECORD_SIZE + 100;
  ::setrlimit(RLIMIT_FSIZE, &lowered);
  error = errorOf([&] { file->close(); });
  ::setrlimit(RLIMIT_FSIZE, &saved);
  signals::uninstall();
  EXPECT_EQ(error, errors::DISK_FULL);
  EXPECT_EQ(drive.read("OUT"), recordsUpTo(FIRST + 5));
}

// Room reserved ahead of the records goes back to the disk when the file is
// closed, and when a run that ends abruptly drops it unclosed.
TEST(LinuxFile, AClosedFileKeepsNoReservedRoom) {
  for (const bool closed : {true, false}) {
    TemporaryDirectory drive;
    LinuxDisk disk(drive.path().string(), nullptr);
    std::unique_ptr<HostFile> file = createOut(disk);
    int error = 0;
    writeRecords(*file, 3, error);
    if (closed) file->close();
    file.reset();
    struct stat status {};
    ASSERT_EQ(::stat(drive.file("OUT").c_str(), &status), 0);
    EXPECT_EQ(status.st_size, 3 * 128);
    EXPECT_LT(status.st_blocks * 512, 16 * 1024) << (closed ? "closed" : "dropped");
    EXPECT_EQ(drive.read("OUT"), recordsUpTo(3));
  }
}

// An output that others wrote to first (standard output opened for
// appending, or after a command's own output): every cut, reservation and
// record counts from where this file's bytes begin, so nothing before them
// is ever cut or overwritten, however the writing ends.
TEST(LinuxFile, AnOutputThatBeganAfterOthersBytesKeepsThem) {
  const std::string before = "hello\n";
  const std::uint64_t none = FillingDiskCalls::NO_LIMIT;
  struct Case {
    const char* name;
    bool append;  // O_APPEND, else opened at offset 0 and written up to the end
    std::optional<std::uint64_t> room;
    std::uint64_t limit;
    std::uint64_t records;  // written, or where the disk is full
  };
  const std::uint64_t many = FIRST + 2 * STRETCH_RECORDS + 3;
  const Case cases[] = {
      {"appended", true, std::nullopt, none, many},
      {"after another's bytes", false, std::nullopt, none, many},
      {"appended to a full disk", true, before.size() + 100 * RECORD_SIZE + 64, none, 100},
      {"appended past the first stretch", true,
       before.size() + (STRETCH_RECORDS + 88) * RECORD_SIZE + 10, none, STRETCH_RECORDS + 88},
      {"appended under a size limit", true, std::nullopt, before.size() + 700 * RECORD_SIZE + 50,
       700},
      {"after another's bytes under a size limit", false, std::nullopt,
       before.size() + 300 * RECORD_SIZE, 300},
  };
  for (const Case& c : cases) {
    TemporaryDirectory drive;
    drive.write("OUT", before);
    const int fd = ::open(drive.file("OUT").c_str(), O_WRONLY | (c.append ? O_APPEND : 0));
    ASSERT_GE(fd, 0);
    // Where the next byte goes, for the disk's count of its room.
    ::lseek(fd, 0, SEEK_END);
    FillingDiskCalls calls;
    calls.room = c.room;
    calls.limit = c.limit;
    {
      LinuxFile file(fd, LinuxFile::Use::Writing, {}, nullptr, calls);
      int error = 0;
      EXPECT_EQ(writeRecords(file, many, error), c.records) << c.name;
      EXPECT_EQ(error, c.records == many ? 0 : errors::DISK_FULL) << c.name;
      EXPECT_FALSE(calls.crossedLimit) << c.name;
      EXPECT_EQ(errorOf([&] { file.close(); }), 0) << c.name;
    }
    EXPECT_EQ(drive.read("OUT"), before + recordsUpTo(c.records)) << c.name;
  }
}

// What a stream (a pipe) is sent while the file is written ends with a
// whole line: the buffer goes up to its last line end, and the rest waits
// for the next; a buffer of no line end at all goes whole. Closed, the
// stream has everything.
TEST(LinuxFile, AStreamIsSentWholeLinesUntilTheEnd) {
  for (const bool lines : {true, false}) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
    std::string all;
    for (int line = 0; all.size() < 40 * RECORD_SIZE; ++line) {
      all += lines ? "line " + std::to_string(line) + " of a text\n" : "no line end ";
    }
    all.resize(40 * RECORD_SIZE);
    std::string sent;
    const auto drain = [&] {
      char bytes[4096];
      for (ssize_t got = 0; (got = ::read(ends[0], bytes, sizeof bytes)) > 0;) {
        sent.append(bytes, static_cast<std::size_t>(got));
      }
    };
    {
      LinuxFile file(ends[1], LinuxFile::Use::Writing, {}, nullptr, systemDiskCalls(),
                     4 * RECORD_SIZE);
      for (std::size_t at = 0; at < all.size(); at += RECORD_SIZE) {
        file.write({reinterpret_cast<const std::uint8_t*>(all.data() + at), RECORD_SIZE});
        drain();
        EXPECT_TRUE(all.starts_with(sent));
        if (lines && !sent.empty()) {
          EXPECT_EQ(sent.back(), '\n') << sent.size();
        }
      }
      EXPECT_GT(sent.size(), all.size() / 2) << "sent as it goes";
      file.close();
    }
    drain();
    EXPECT_TRUE(sent == all) << lines;
    ::close(ends[0]);
  }
}

// Reads `data` from a file or a pipe while looking ahead of the reads, near
// and past the buffer, as the reads deliver it: what a look shows is what
// the reads then deliver, and what the file held read ahead before a look
// stays as it was.
void readWhileLookingAhead(int fd, const std::string& data) {
  LinuxFile file(fd, LinuxFile::Use::Reading, {}, nullptr);
  std::string delivered;
  std::size_t step = 0;
  for (;;) {
    const std::span<const std::uint8_t> ahead = file.readAhead();
    const std::string held(ahead.begin(), ahead.end());
    for (const std::size_t offset : {0ul, 1ul, 127ul, 65535ul, 65536ul, 70000ul}) {
      std::array<std::uint8_t, 5> seen{};
      const std::size_t got = file.peek(offset, seen);
      const std::size_t at = delivered.size() + offset;
      EXPECT_EQ(std::string(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(got)),
                at < data.size() ? data.substr(at, 5) : "")
          << "at " << at;
    }
    // Shown in place, a look shows the same bytes, some at least where
    // the data goes on, and moves nothing that was read ahead.
    for (const std::size_t offset : {0ul, 4000ul, 65536ul, 100000ul, 131072ul}) {
      std::array<std::uint8_t, 3000> scratch{};
      const std::span<const std::uint8_t> shown = file.peekInPlace(offset, scratch);
      const std::size_t at = delivered.size() + offset;
      EXPECT_EQ(shown.empty(), at >= data.size()) << "at " << at;
      EXPECT_EQ(std::string(shown.begin(), shown.end()),
                at < data.size() ? data.substr(at, shown.size()) : "")
          << "at " << at;
    }
    EXPECT_EQ(std::string(ahead.begin(), ahead.end()), held);
    EXPECT_EQ(file.readAhead().size(), held.size());
    if (!held.empty() && ++step % 2 == 0) {
      const std::size_t count = std::min(held.size(), RECORD_SIZE * (step % 7 + 1));
      delivered.append(held, 0, count);
      file.skipReadAhead(count);
      continue;
    }
    std::array<std::uint8_t, RECORD_SIZE * 3> into{};
    const std::size_t got = file.read(std::span(into).first(RECORD_SIZE * (step % 3 + 1)));
    if (got == 0) break;
    delivered.append(into.begin(), into.begin() + static_cast<std::ptrdiff_t>(got));
  }
  EXPECT_EQ(delivered.size(), data.size());
  EXPECT_TRUE(delivered == data);
}

TEST(LinuxFile, ALookAheadDeliversNothingAndChangesNothing) {
  std::string data(200000, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 251);
  TemporaryDirectory drive;
  drive.write("IN", data);
  readWhileLookingAhead(::open(drive.file("IN").c_str(), O_RDONLY), data);
  // A pipe cannot be read twice: what a look read waits for the reads.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::thread writer([&] {
    for (std::size_t at = 0; at < data.size(); at += 1000) {
      const std::string piece = data.substr(at, 1000);
      EXPECT_EQ(::write(ends[1], piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
    }
    ::close(ends[1]);
  });
  readWhileLookingAhead(ends[0], data);
  writer.join();
}

}  // namespace
}  // namespace swapdoc::host
