#include "host/linux_paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "support/fake_host.h"
#include "support/shell.h"
#include "support/temporaries_parameter.h"

namespace swapdoc::host {
namespace {

using testing::TemporaryDirectory;

std::string wordsOf(const std::function<void()>& operation) {
  try {
    operation();
    return "";
  } catch (const PathError& error) {
    return error.what();
  }
}

TEST(LinuxPaths, OpeningRefusesInTheHostsWords) {
  TemporaryDirectory drive;
  drive.write("file", "x");
  std::filesystem::create_directory(drive.file("dir"));
  LinuxPaths paths;
  const auto at = [&](const char* name) { return drive.file(name).string(); };
  EXPECT_EQ(wordsOf([&] { paths.openForReading(at("none"), FileForm::Records); }),
            "No such file or directory");
  EXPECT_EQ(wordsOf([&] { paths.openForReading(at("dir"), FileForm::Records); }), "Is a directory");
  EXPECT_EQ(wordsOf([&] { paths.openForReading(at("file/x"), FileForm::Records); }),
            "Not a directory");
  EXPECT_EQ(wordsOf([&] { paths.checkDirectory(at("file")); }), "Not a directory");
  EXPECT_EQ(wordsOf([&] { paths.checkDirectory(at("none")); }), "No such file or directory");
  EXPECT_EQ(wordsOf([&] { paths.checkDirectory(at("dir")); }), "");
  EXPECT_EQ(wordsOf([&] { paths.createOutput(at("none/out"), FileForm::Records, 0644); }),
            "No such file or directory");
  EXPECT_EQ(paths.statusOf(at("dir"))->kind, PathStatus::Kind::Directory);
  EXPECT_EQ(paths.statusOf(at("file"))->kind, PathStatus::Kind::RegularFile);
  EXPECT_FALSE(paths.statusOf(at("none")));
  std::filesystem::create_symlink("file", drive.file("link"));
  EXPECT_EQ(paths.statusOf(at("link"))->kind, PathStatus::Kind::RegularFile);
  EXPECT_EQ(paths.statusOfEntry(at("link"))->kind, PathStatus::Kind::SymbolicLink);
}

std::vector<std::string> namesIn(const TemporaryDirectory& drive) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(drive.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void writeRecord(HostFile& file) {
  const std::string bytes = "record";
  file.write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  file.close();
}

class LinuxOutputs : public ::testing::TestWithParam<LinuxPaths::Temporaries> {};

TEST_P(LinuxOutputs, AnOutputStandsAtItsNameOnlyOncePutInPlaceAndOnlyOverWhatMayGo) {
  const bool named = GetParam() == LinuxPaths::Temporaries::Named;
  TemporaryDirectory drive;
  const mode_t mask = ::umask(022);
  LinuxPaths paths(GetParam());
  const std::string out = drive.file("out").string();
  std::unique_ptr<PendingOutput> made = paths.createOutput(out, FileForm::Records, std::nullopt);
  writeRecord(*made->takeFile());
  const std::vector<std::string> meanwhile = namesIn(drive);
  if (named) {
    ASSERT_EQ(meanwhile.size(), 1u);
    EXPECT_EQ(meanwhile[0].rfind(".swapdoc-", 0), 0u) << meanwhile[0];
  } else {
    EXPECT_EQ(meanwhile, std::vector<std::string>{}) << "an unnamed file";
  }
  drive.write("out", "theirs");
  try {
    made->putInPlace(false, std::nullopt);
    ADD_FAILURE() << "an existing file was replaced";
  } catch (const PathError& error) {
    EXPECT_EQ(error.kind(), PathError::Kind::Exists);
  }
  EXPECT_EQ(drive.read("out"), "theirs");
  made->putInPlace(true, std::nullopt);
  EXPECT_EQ(drive.read("out"), "record");
  EXPECT_EQ(namesIn(drive), std::vector<std::string>{"out"});
  struct stat status {};
  ASSERT_EQ(::stat(out.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u) << "a new file's permissions";
  ::umask(mask);

  std::unique_ptr<PendingOutput> fresh =
      paths.createOutput(drive.file("fresh").string(), FileForm::Records, 0640);
  writeRecord(*fresh->takeFile());
  fresh->putInPlace(false, FileTimes{{1, 2}, {3, 4}});
  ASSERT_EQ(::stat(drive.file("fresh").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(status.st_mtim.tv_sec, 3);
  EXPECT_EQ(status.st_mtim.tv_nsec, 4);
  EXPECT_EQ(status.st_atim.tv_sec, 1);

  // One dropped before it is in place leaves nothing.
  paths.createOutput(drive.file("dropped").string(), FileForm::Records, 0600)->takeFile()->close();
  EXPECT_EQ(namesIn(drive), (std::vector<std::string>{"fresh", "out"}));
}

// What a killed run left of an output's temporaries goes with the next run
// over that output: a regular file of that output's temporaries' names,
// older than the run, that no run holds. Another run's temporary at work,
// another output's, and what only looks like one stay.
TEST_P(LinuxOutputs, AKilledRunsTemporariesGoWithTheNextRunOverTheirOutput) {
  TemporaryDirectory drive;
  const auto made = [&](const std::string& name) {
    drive.write(name, "left");
    const timespec old[2] = {{1000, 0}, {1000, 0}};
    ::utimensat(AT_FDCWD, drive.file(name).c_str(), old, 0);
  };
  made(".swapdoc-out.txt.Ab12Cd");
  made(".swapdoc-out.txt.zzzzzz");
  made(".swapdoc-out.txt.held00");
  made(".swapdoc-other.txt.Ab12Cd");
  made(".swapdoc-out.txt.Ab12C");
  made(".swapdoc-out.txt.Ab-2Cd");
  made(".swapdoc-Ab12Cd");
  made(".swapdoc-second.txt.Qq11Ww");
  std::filesystem::create_symlink("elsewhere", drive.file(".swapdoc-out.txt.link00"));
  // A run at work holds its temporary locked.
  const int held = ::open(drive.file(".swapdoc-out.txt.held00").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  LinuxPaths paths(GetParam());
  // One changed since this run began is no killed run's.
  drive.write(".swapdoc-out.txt.new000", "being written");

  std::unique_ptr<PendingOutput> output =
      paths.createOutput(drive.file("out.txt").string(), FileForm::Records, 0644);
  writeRecord(*output->takeFile());
  output->putInPlace(true, std::nullopt);
  // A second output of the run in the same directory finds its own.
  std::unique_ptr<PendingOutput> second =
      paths.createOutput(drive.file("second.txt").string(), FileForm::Records, 0644);
  second.reset();
  ::close(held);
  EXPECT_EQ(namesIn(drive),
            (std::vector<std::string>{".swapdoc-Ab12Cd", ".swapdoc-other.txt.Ab12Cd",
                                      ".swapdoc-out.txt.Ab-2Cd", ".swapdoc-out.txt.Ab12C",
                                      ".swapdoc-out.txt.held00", ".swapdoc-out.txt.link00",
                                      ".swapdoc-out.txt.new000", "out.txt"}));
}

// A named temporary says whose it is; a name too long for that carries as
// much of the output's name as fits.
TEST(LinuxOutputNames, ATemporarySaysWhichOutputItStandsFor) {
  TemporaryDirectory drive;
  LinuxPaths paths(LinuxPaths::Temporaries::Named);
  for (const std::string& name : {std::string("memo.txt"), std::string(250, 'n')}) {
    std::unique_ptr<PendingOutput> output =
        paths.createOutput(drive.file(name).string(), FileForm::Records, 0644);
    const std::vector<std::string> names = namesIn(drive);
    ASSERT_EQ(names.size(), 1u);
    const std::string shown = name.substr(0, 239);
    EXPECT_EQ(names[0].substr(0, names[0].size() - 7), ".swapdoc-" + shown) << names[0];
    EXPECT_EQ(names[0][names[0].size() - 7], '.');
    output.reset();
    EXPECT_TRUE(namesIn(drive).empty());
  }
}

// A link or a directory raced in at the output's name after every check is
// refused at the last step too: it is left as it was, what a link names is
// never written, and the temporary goes.
TEST_P(LinuxOutputs, ALinkRacedInAtTheNameIsRefusedAtTheLastStep) {
  TemporaryDirectory drive;
  TemporaryDirectory elsewhere;
  elsewhere.write("victim", "theirs");
  LinuxPaths paths(GetParam());
  for (const bool directory : {false, true}) {
    drive.write("out.txt", "old");
    std::unique_ptr<PendingOutput> output =
        paths.createOutput(drive.file("out.txt").string(), FileForm::Records, 0644);
    writeRecord(*output->takeFile());
    std::filesystem::remove(drive.file("out.txt"));
    if (directory) {
      std::filesystem::create_directory(drive.file("out.txt"));
    } else {
      std::filesystem::create_symlink(elsewhere.file("victim"), drive.file("out.txt"));
    }
    EXPECT_EQ(wordsOf([&] { output->putInPlace(true, std::nullopt); }),
              directory ? "Is a directory" : "Too many levels of symbolic links");
    output.reset();
    EXPECT_EQ(namesIn(drive), std::vector<std::string>{"out.txt"});
    EXPECT_EQ(directory ? std::filesystem::is_directory(drive.file("out.txt"))
                        : std::filesystem::is_symlink(drive.file("out.txt")),
              true);
    EXPECT_EQ(elsewhere.read("victim"), "theirs");
    std::filesystem::remove(drive.file("out.txt"));
  }
  // With nothing at the name by then, the output simply goes there.
  std::unique_ptr<PendingOutput> output =
      paths.createOutput(drive.file("out.txt").string(), FileForm::Records, 0644);
  writeRecord(*output->takeFile());
  output->putInPlace(true, std::nullopt);
  EXPECT_EQ(drive.read("out.txt"), "record");
  EXPECT_EQ(namesIn(drive), std::vector<std::string>{"out.txt"});
}

// A temporary that cannot be removed (its directory made read-only
// meanwhile, or, here, something mounted over it) is not left unmentioned.
TEST(LinuxOutputNames, ATemporaryThatCannotBeRemovedIsNamed) {
  TemporaryDirectory drive;
  LinuxPaths paths(LinuxPaths::Temporaries::Named);
  std::unique_ptr<PendingOutput> output =
      paths.createOutput(drive.file("out.txt").string(), FileForm::Records, 0644);
  const std::vector<std::string> names = namesIn(drive);
  ASSERT_EQ(names.size(), 1u);
  const std::string temporary = drive.file(names[0]).string();
  if (testing::runShell("mount --bind /dev/null " + temporary + " 2>/dev/null") != 0) {
    GTEST_SKIP() << "mounting needs root";
  }
  const int saved = ::dup(STDERR_FILENO);
  const int caught = ::open(drive.file("errors").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(caught, STDERR_FILENO);
  output.reset();
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  ::close(caught);
  testing::runShell("umount " + temporary);
  EXPECT_EQ(drive.read("errors"),
            "swapdoc: " + temporary + ": temporary file left behind: Device or resource busy\n");
}

// A file read to its end that is no longer as it was opened (cut short,
// grown, or written in place) fails as it ends, as tar reports it, so that
// what was read is never taken for the file; an unchanged one reads as ever.
TEST(LinuxPaths, AFileThatChangedAsItWasReadFailsAtItsEnd) {
  enum class Change { None, CutShort, Grown, WrittenInPlace };
  for (const Change change :
       {Change::None, Change::CutShort, Change::Grown, Change::WrittenInPlace}) {
    TemporaryDirectory drive;
    const std::string data(300000, 'd');
    drive.write("in", data);
    const timespec old[2] = {{1000, 0}, {1000, 0}};
    ::utimensat(AT_FDCWD, drive.file("in").c_str(), old, 0);
    LinuxPaths paths;
    OpenInput input = paths.openForReading(drive.file("in").string(), FileForm::Records);
    std::vector<std::uint8_t> into(1000);
    ASSERT_EQ(input.file->read(into), into.size());
    const int fd = ::open(drive.file("in").c_str(), O_WRONLY);
    if (change == Change::CutShort) {
      ASSERT_EQ(::ftruncate(fd, 100000), 0);
    }
    if (change == Change::Grown) {
      ASSERT_EQ(::pwrite(fd, "more", 4, 300000), 4);
    }
    if (change == Change::WrittenInPlace) {
      ASSERT_EQ(::pwrite(fd, "x", 1, 200000), 1);
    }
    ::close(fd);
    std::string words;
    try {
      while (input.file->read(into) > 0) {
      }
      // Read to its end again: still as it was.
      EXPECT_EQ(input.file->read(into), 0u);
    } catch (const std::exception& error) {
      words = error.what();
    }
    EXPECT_EQ(words, change == Change::None ? "" : "file changed as it was read")
        << static_cast<int>(change);
  }
}

INSTANTIATE_TEST_SUITE_P(Temporaries, LinuxOutputs, testing::everyTemporaries());

}  // namespace
}  // namespace swapdoc::host
