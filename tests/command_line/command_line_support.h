#pragma once

#include <gtest/gtest.h>
#include <functional>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "flow/command_line/command_line.h"
#include "host/linux_pandoc.h"
#include "host/linux_paths.h"
#include "services/errors/run_error.h"
#include "support/fake_host.h"

namespace swapdoc::testing {

// Standard output and error as texts.
class RecordingStreams : public StandardStreams {
 public:
  void writeOutput(std::string_view text) override { output += text; }
  void writeError(std::string_view lines) override { errors += lines; }
  bool errorIsTerminal() override { return terminal; }
  void showStatus(std::string_view text, std::string_view name) override {
    statusLines.push_back(std::string(text) + std::string(name));
  }
  void clearStatus() override { statusLines.emplace_back(); }

  bool terminal = false;
  std::string output;
  std::string errors;
  std::vector<std::string> statusLines;  // an empty one where it was cleared
};

// A file that takes `room` bytes and then finds the disk full.
class FillingFile : public HostFile {
 public:
  FillingFile(std::unique_ptr<HostFile> file, std::size_t room)
      : file_(std::move(file)), room_(room) {}
  std::size_t read(std::span<std::uint8_t> into) override { return file_->read(into); }
  void write(std::span<const std::uint8_t> records) override {
    if (records.size() > room_) raiseError(errors::DISK_FULL);
    room_ -= records.size();
    file_->write(records);
  }
  void close() override { file_->close(); }
  FileIdentity identity() const override { return file_->identity(); }

 private:
  std::unique_ptr<HostFile> file_;
  std::size_t room_;
};

// An output whose file finds the disk full after `room` bytes.
class FillingOutput : public PendingOutput {
 public:
  FillingOutput(std::unique_ptr<PendingOutput> output, std::size_t room)
      : output_(std::move(output)), room_(room) {}
  std::unique_ptr<HostFile> takeFile() override {
    return std::make_unique<FillingFile>(output_->takeFile(), room_);
  }
  void putInPlace(bool replace, const std::optional<FileTimes>& times) override {
    output_->putInPlace(replace, times);
  }

 private:
  std::unique_ptr<PendingOutput> output_;
  std::size_t room_;
};

// An output put in place as soon as its file is closed.
class PlacedOnClose : public HostFile {
 public:
  explicit PlacedOnClose(std::unique_ptr<PendingOutput> output)
      : output_(std::move(output)), file_(output_->takeFile()) {}
  std::size_t read(std::span<std::uint8_t> into) override { return file_->read(into); }
  void write(std::span<const std::uint8_t> records) override { file_->write(records); }
  void close() override {
    file_->close();
    output_->putInPlace(false, std::nullopt);
  }
  FileIdentity identity() const override { return file_->identity(); }

 private:
  std::unique_ptr<PendingOutput> output_;
  std::unique_ptr<HostFile> file_;
};

// Linux paths, but standard input is a file of a directory of its own and
// standard output goes into files there; an output whose name ends in
// `fullName` finds the disk full after `room` bytes.
class TestPaths : public host::LinuxPaths {
 public:
  explicit TestPaths(Temporaries temporaries = Temporaries::UnnamedWherePossible)
      : LinuxPaths(temporaries) {}

  // Counts the inputs open at once, refusing one past `mostOpenInputs`
  // as a process out of descriptors would, and notes who opens them.
  OpenInput openForReading(const std::string& path, FileForm form) override {
    {
      const std::lock_guard lock(mutex_);
      readers.insert(std::this_thread::get_id());
      events.push_back("open " + path);
      if (mostOpenInputs && openInputs_ >= *mostOpenInputs) {
        throw PathError(PathError::Kind::TooManyFiles, "Too many open files");
      }
      ++openInputs_;
    }
    OpenInput input = LinuxPaths::openForReading(path, form);
    input.file = std::make_unique<CountedFile>(std::move(input.file), *this);
    return input;
  }
  OpenInput openStandardInput(FileForm form) override { return openForReading(inputPath(), form); }
  std::unique_ptr<HostFile> openStandardOutput(FileForm form) override {
    const std::string path =
        streams_.file("stdout" + std::to_string(standardOutputs_.size())).string();
    standardOutputs_.push_back(path);
    return std::make_unique<PlacedOnClose>(createOutput(path, form, std::nullopt));
  }
  std::optional<PathStatus> statusOfStandardInput() override { return statusOf(inputPath()); }
  std::optional<PathStatus> statusOfStandardOutput() override { return std::nullopt; }
  std::unique_ptr<PendingOutput> createOutput(const std::string& path, FileForm form,
                                              std::optional<unsigned> permissions) override {
    std::unique_ptr<PendingOutput> made = LinuxPaths::createOutput(path, form, permissions);
    if (fullName.empty() || !path.ends_with(fullName)) return made;
    return std::make_unique<FillingOutput>(std::move(made), room);
  }

  // A directory named in `unreadable` cannot be listed, as one without
  // read permission cannot be by anyone but root.
  std::vector<DirectoryEntry> listDirectory(const std::string& path) override {
    {
      const std::lock_guard lock(mutex_);
      events.push_back("list " + path);
    }
    if (unreadable.count(path) != 0) throw PathError(PathError::Kind::Other, "Permission denied");
    return LinuxPaths::listDirectory(path);
  }

  // A scratch file refused as the host refuses one it cannot make.
  std::unique_ptr<ScratchFile> openScratch() override {
    if (scratchRefusal) throw PathError(PathError::Kind::Other, *scratchRefusal);
    return LinuxPaths::openScratch();
  }

  void setStandardInput(std::string_view bytes) { streams_.write("stdin", bytes); }
  // What was written to standard output.
  std::string standardOutput() const {
    std::string written;
    for (const std::string& path : standardOutputs_) {
      std::ifstream in(path, std::ios::binary);
      written.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return written;
  }

  std::string fullName;
  std::size_t room = 0;
  std::optional<int> mostOpenInputs;
  std::optional<std::string> scratchRefusal;
  // Called before every read of an input, on the thread that reads.
  std::function<void()> beforeRead;
  std::set<std::thread::id> readers;
  std::set<std::string> unreadable;
  std::vector<std::string> events;  // "open PATH", "list PATH", in their order

 private:
  class CountedFile : public HostFile {
   public:
    CountedFile(std::unique_ptr<HostFile> file, TestPaths& paths)
        : file_(std::move(file)), paths_(paths) {}
    ~CountedFile() override {
      const std::lock_guard lock(paths_.mutex_);
      --paths_.openInputs_;
    }
    std::size_t read(std::span<std::uint8_t> into) override {
      if (paths_.beforeRead) paths_.beforeRead();
      return file_->read(into);
    }
    std::span<const std::uint8_t> readAhead() override { return file_->readAhead(); }
    void skipReadAhead(std::size_t count) override { file_->skipReadAhead(count); }
    std::size_t peek(std::size_t offset, std::span<std::uint8_t> into) override {
      return file_->peek(offset, into);
    }
    void write(std::span<const std::uint8_t> records) override { file_->write(records); }
    void close() override { file_->close(); }
    FileIdentity identity() const override { return file_->identity(); }

   private:
    std::unique_ptr<HostFile> file_;
    TestPaths& paths_;
  };

  std::string inputPath() const { return streams_.file("stdin").string(); }

  TemporaryDirectory streams_;
  std::vector<std::string> standardOutputs_;
  std::mutex mutex_;
  int openInputs_ = 0;
};

struct CommandLineRun {
  int status = -1;
  std::string output;
  std::string errors;
  std::vector<std::string> statusLines;
};

// A directory to work in, relative names meaning its files.
class CommandLineTest : public ::testing::Test {
 protected:
  explicit CommandLineTest(host::LinuxPaths::Temporaries temporaries =
                               host::LinuxPaths::Temporaries::UnnamedWherePossible)
      : paths(temporaries) {}

  CommandLineRun run(const std::vector<std::string>& arguments, bool terminal = false) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(drive.path());
    RecordingStreams streams;
    streams.terminal = terminal;
    CommandLineRun result;
    result.status = runCommandLine(arguments, {paths, streams, processors, pandoc.get()});
    std::filesystem::current_path(before);
    result.output = streams.output + paths.standardOutput();
    result.errors = streams.errors;
    result.statusLines = streams.statusLines;
    return result;
  }

  // Every file below the directory, by its relative path, with its bytes.
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(drive.path())) {
      if (!entry.is_regular_file()) continue;
      const std::string name = std::filesystem::relative(entry.path(), drive.path()).string();
      found[name] = drive.read(name);
    }
    return found;
  }

  TemporaryDirectory drive;
  TestPaths paths;
  unsigned processors = 4;
  std::unique_ptr<Pandoc> pandoc = host::makeLinuxPandoc();
};

}  // namespace swapdoc::testing
