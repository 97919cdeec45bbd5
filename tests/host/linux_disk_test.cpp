#include "host/linux_disk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "services/files/channel_io.h"
#include "support/channel_harness.h"
#include "support/filling_disk_calls.h"
#include "support/host_limits.h"

namespace swapdoc::host {
namespace {

using testing::errorOf;
using testing::TemporaryDirectory;

NameField field(std::string_view elevenBytes) {
  NameField f;
  std::copy(elevenBytes.begin(), elevenBytes.end(), f.begin());
  return f;
}

TEST(HostNames, FromTheNameField) {
  const std::pair<const char*, const char*> cases[] = {
      {"LETTER  TXT", "LETTER.TXT"},
      {"A          ", "A"},
      {"ABCDEFGHIJK", "ABCDEFGH.IJK"},
      {"a b     c  ", "a b.c"},
      {"\x82t\x82     ws ", "\xc3\xa9t\xc3\xa9.ws"},
      {"\xff       \x9b  ", "\xc2\xa0.\xc2\xa2"},
  };
  for (const auto& [bytes, name] : cases) EXPECT_EQ(hostNameOf(field(bytes)), name) << name;
}

TEST(HostNames, ListedAreTheFilesThatCanBeOpenedByTypingTheirName) {
  TemporaryDirectory drive;
  for (const char* name :
       {"LETTER.TXT", "caf\xc3\xa9.ws", "README", "toolongname.txt", "a.b.c", "x.text", ",comma",
        " lead", "\xe2\x82\xac.txt", "?q", "\"quote", "A:B"}) {
    drive.write(name, "x");
  }
  std::filesystem::create_directory(drive.file("DIR"));
  LinuxDisk disk(drive.path().string(), nullptr);
  std::vector<std::string> listed;
  for (const NameField& f : disk.list(CURRENT_DRIVE)) listed.push_back(hostNameOf(f));
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"LETTER.TXT", "README", "caf\xc3\xa9.ws"}));
  EXPECT_EQ(errorOf([&] { disk.list(2); }), 71);
  EXPECT_EQ(disk.list(LinuxDisk::DRIVE_C).size(), 3u);
}

std::string contentOf(HostFile& file) {
  std::string bytes(64, '\0');
  std::span<std::uint8_t> into(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
  bytes.resize(file.read(into));
  return bytes;
}

TEST(LinuxDisk, AnInputNameFindsItsFileInEitherCase) {
  struct Case {
    std::vector<std::string> files;
    std::string typed;   // the name field's eleven bytes
    std::string opened;  // empty: "File not found"
  };
  const Case cases[] = {
      {{"memo.ws"}, "MEMO    WS ", "memo.ws"},
      {{"MEMO.WS"}, "memo    ws ", "MEMO.WS"},
      {{"Memo.Ws", "memo.ws"}, "memo    ws ", "memo.ws"},  // the exact name first
      {{"Memo.Ws", "memo.ws"}, "MEMO    WS ", ""},         // two others and no exact one
      {{"m\xc3\xa9mo.ws"}, "M\x82MO    WS ", "m\xc3\xa9mo.ws"},
      {{"memo.wsx"}, "MEMO    WS ", ""},
  };
  for (const Case& c : cases) {
    TemporaryDirectory drive;
    for (const std::string& name : c.files) drive.write(name, name);
    LinuxDisk disk(drive.path().string(), nullptr);
    const FileSpec name{Device::Disk, CURRENT_DRIVE, field(c.typed)};
    if (c.opened.empty()) {
      EXPECT_EQ(errorOf([&] { disk.openExisting(name); }), 53) << c.typed;
    } else {
      EXPECT_EQ(contentOf(*disk.openExisting(name)), c.opened) << c.typed;
    }
  }
}

TEST(LinuxDisk, AnOutputNameIsCreatedAsTypedButNeverOverTheInputInAnotherCase) {
  TemporaryDirectory drive;
  drive.write("memo.ws", "the input");
  drive.write("out.txt", "another file");
  testing::ConsoleHarness console;
  TextStore store;
  LinuxDisk disk(drive.path().string(), nullptr);
  ChannelTable channels(store, disk, console.console);
  channels.openForInput(1, "MEMO.WS");
  for (const char* same : {"memo.ws", "Memo.Ws", "MEMO.WS", "c:MEMO.WS"}) {
    EXPECT_EQ(errorOf([&] { channels.openForOutput(2, same); }), 55) << same;
  }
  EXPECT_EQ(drive.read("memo.ws"), "the input");
  channels.openForOutput(2, "OUT.TXT");
  channels.closeAll();
  EXPECT_EQ(drive.read("out.txt"), "another file");
  EXPECT_EQ(drive.read("OUT.TXT").size(), 128u);
}

FileSpec diskName(std::string_view elevenBytes) {
  return {Device::Disk, CURRENT_DRIVE, field(elevenBytes)};
}

std::uint64_t inodeOf(const std::filesystem::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// One writer at a time: an output that another open file holds locked, be it
// another run's or another file of this one, is refused with nothing of it
// cut, and taken, emptied in place, once that file lets go.
TEST(LinuxDisk, AnOutputThatAnotherWriterHoldsIsRefusedUntouched) {
  TemporaryDirectory drive;
  drive.write("OUT.TXT", "another run's text");
  const std::uint64_t inode = inodeOf(drive.file("OUT.TXT"));
  LinuxDisk disk(drive.path().string(), nullptr);
  const FileSpec name = diskName("OUT     TXT");

  const int other = ::open(drive.file("OUT.TXT").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(errorOf([&] { disk.create(name, {}); }), 55);
  EXPECT_EQ(drive.read("OUT.TXT"), "another run's text");
  ::close(other);

  std::unique_ptr<HostFile> first = disk.create(name, {});
  EXPECT_EQ(drive.read("OUT.TXT"), "");
  LinuxDisk secondRun(drive.path().string(), nullptr);
  EXPECT_EQ(errorOf([&] { secondRun.create(name, {}); }), 55);
  first->write(std::vector<std::uint8_t>(128, 'a'));
  first->close();
  EXPECT_EQ(drive.read("OUT.TXT"), std::string(128, 'a'));

  secondRun.create(name, {})->close();
  EXPECT_EQ(drive.read("OUT.TXT"), "");
  EXPECT_EQ(inodeOf(drive.file("OUT.TXT")), inode) << "replaced in place";

  // A file made new is locked too, before anyone else can start on it.
  std::unique_ptr<HostFile> made = disk.create(diskName("NEW     TXT"), {});
  EXPECT_EQ(errorOf([&] { secondRun.create(diskName("NEW     TXT"), {}); }), 55);
}

// A file system that cannot lock is written unlocked, as it always was; the
// lock's refusal alone refuses the file.
TEST(LinuxDisk, AFileSystemThatCannotLockIsWrittenAsEver) {
  struct LockCalls : testing::FillingDiskCalls {
    int error = 0;
    int lock(int) override {
      errno = error;
      return -1;
    }
  };
  const std::pair<int, int> cases[] = {
      {ENOLCK, 0}, {EOPNOTSUPP, 0}, {EINVAL, 0}, {EWOULDBLOCK, 55}};
  for (const auto& [lockError, refused] : cases) {
    TemporaryDirectory drive;
    drive.write("OUT.TXT", "the old text");
    const std::uint64_t inode = inodeOf(drive.file("OUT.TXT"));
    LockCalls calls;
    calls.error = lockError;
    testing::ConsoleHarness console;
    TextStore store;
    LinuxDisk disk(drive.path().string(), nullptr, calls);
    ChannelTable channels(store, disk, console.console);
    EXPECT_EQ(errorOf([&] { channels.openForOutput(2, "OUT.TXT"); }), refused) << lockError;
    channels.closeAll();
    if (refused != 0) {
      EXPECT_EQ(drive.read("OUT.TXT"), "the old text") << lockError;
    } else {
      EXPECT_EQ(drive.read("OUT.TXT"), "\x1a" + std::string(127, '\0')) << lockError;
      EXPECT_EQ(inodeOf(drive.file("OUT.TXT")), inode) << lockError;
    }
  }
}

// A directory without write permission, or, for root, whom permissions do
// not stop, a read-only file system.
TEST(LinuxDisk, AWriteProtectedDirectory) {
  TemporaryDirectory drive;
  std::filesystem::permissions(
      drive.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  LinuxDisk disk(drive.path().string(), nullptr);
  const auto create = [&] { disk.create({Device::Disk, CURRENT_DRIVE, field("OUT        ")}, {}); };
  int error = errorOf(create);
  if (error == 0) {
    std::filesystem::remove(drive.file("OUT"));
    const testing::SmallDisk readOnly(drive.path(), 16 * 1024, true);
    if (!readOnly.mounted()) GTEST_SKIP() << "root, and no read-only file system to mount";
    error = errorOf(create);
  }
  EXPECT_EQ(error, 70);
}

// A file system of a few KiB that fills up: the file keeps exactly the whole
// records that fitted, and has no end mark.
TEST(LinuxDisk, AFullDiskOnARealSmallFileSystem) {
  TemporaryDirectory drive;
  const testing::SmallDisk small(drive.path(), 16 * 1024);
  if (!small.mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";

  testing::ConsoleHarness console;
  TextStore store;
  LinuxDisk disk(drive.path().string(), nullptr);
  ChannelTable channels(store, disk, console.console);
  channels.openForOutput(2, "OUT");
  int error = 0;
  int call = 0;
  for (; call < 2000; ++call) {
    error = errorOf(
        [&] { writeText(channels, 2, std::string(128, static_cast<char>('a' + call % 26))); });
    if (error != 0) break;
  }
  EXPECT_EQ(error, 61);
  EXPECT_EQ(call, 129) << "the call that writes record 128, the first that does not fit";
  EXPECT_EQ(channels.findDiscardingDead(2), nullptr);
  channels.closeAll();
  const std::string kept = drive.read("OUT");
  EXPECT_EQ(kept.size(), 16u * 1024) << "every record that fitted";
  EXPECT_EQ(kept.find('\x1a'), std::string::npos);
  for (std::size_t record = 0; record < kept.size() / 128; ++record) {
    ASSERT_EQ(kept.substr(record * 128, 128),
              std::string(128, static_cast<char>('a' + record % 26)));
  }
}

}  // namespace
}  // namespace swapdoc::host
