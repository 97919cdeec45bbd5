#include "host/linux_scratch_file.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/temporary_files.h"
#include "host/write_all.h"
#include "services/errors/error_messages.h"
#include "services/files/host_paths.h"

namespace swapdoc::host {

namespace {

// TMPDIR where it names a directory this process can make files in, as an
// absolute path; otherwise the system's own place for temporary files.
std::string temporaryDirectory() {
  const char* directory = std::getenv("TMPDIR");
  struct stat status {};
  if (directory != nullptr && directory[0] == '/' && ::stat(directory, &status) == 0 &&
      S_ISDIR(status.st_mode) && ::access(directory, W_OK | X_OK) == 0) {
    return directory;
  }
  return P_tmpdir;
}

class LinuxScratchFile : public ScratchFile {
 public:
  LinuxScratchFile(int fd, std::string directory) : fd_(fd), directory_(std::move(directory)) {}
  LinuxScratchFile(const LinuxScratchFile&) = delete;
  LinuxScratchFile& operator=(const LinuxScratchFile&) = delete;
  ~LinuxScratchFile() override { ::close(fd_); }

  void write(std::span<const std::uint8_t> bytes) override {
    const WriteOutcome outcome = writeAll(fd_, bytes.data(), bytes.size());
    if (outcome.written < bytes.size()) failWith(outcome.error == 0 ? ENOSPC : outcome.error);
  }

  std::size_t readBack(std::span<std::uint8_t> into) override {
    for (;;) {
      const ssize_t got = ::pread(fd_, into.data(), into.size(), static_cast<off_t>(read_));
      if (got >= 0) {
        read_ += static_cast<std::uint64_t>(got);
        return static_cast<std::size_t>(got);
      }
      if (errno != EINTR) failWith(errno);
    }
  }

 private:
  // In the system's words, naming the directory: TMPDIR may not be where
  // the user thinks.
  [[noreturn]] void failWith(int error) const {
    const ErrorNumber number = error == ENOSPC || error == EDQUOT || error == EFBIG
                                   ? errors::DISK_FULL
                                   : errors::DEVICE_IO_ERROR;
    throw PathError(PathError::Kind::Other, directory_ + ": " + std::string(errorMessage(number)));
  }

  int fd_;
  std::string directory_;
  std::uint64_t read_ = 0;
};

}  // namespace

std::unique_ptr<ScratchFile> openLinuxScratchFile(bool unnamed) {
  const std::string directory = temporaryDirectory();
  int fd = -1;
  try {
    fd = unnamed ? openUnnamedIn(directory, O_RDWR) : -1;
    if (fd < 0) {
      // The run's ending knows the name until it is gone.
      ending::TemporaryName name;
      fd = openNamedIn(directory, {}, name, O_RDWR);
      const ending::Window window(&name);
      ::unlink(name.text());
      name.setStanding(false);
    }
  } catch (const PathError& error) {
    // The directory is named: TMPDIR may not be where the user thinks.
    if (error.kind() == PathError::Kind::TooManyFiles) throw;
    throw PathError(error.kind(), directory + ": " + error.what());
  }
  return std::make_unique<LinuxScratchFile>(fd, directory);
}

}  // namespace swapdoc::host
