#include "host/linux_paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "support/fake_host.h"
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

INSTANTIATE_TEST_SUITE_P(Temporaries, LinuxOutputs, testing::everyTemporaries());

}  // namespace
}  // namespace swapdoc::host
