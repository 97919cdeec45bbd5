#include "host/linux_paths.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/linux_output.h"
#include "host/linux_scratch_file.h"
#include "host/path_calls.h"

namespace swapdoc::host {

namespace {

// The file on a descriptor of the caller's own, with what stands there; a
// directory is refused, as reading one would fail anyway.
OpenInput inputOn(int fd, FileForm form) {
  struct stat status {};
  int error = 0;
  if (::fstat(fd, &status) != 0) {
    error = errno;
  } else if (S_ISDIR(status.st_mode)) {
    error = EISDIR;
  }
  if (error != 0) {
    ::close(fd);
    failPath(error);
  }
  return OpenInput{fileOn(fd, LinuxFile::Use::Reading, status, form), pathStatus(status)};
}

int duplicate(int fd) {
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) failPath(errno);
  return copy;
}

std::optional<PathStatus> statusOfDescriptor(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return std::nullopt;
  return pathStatus(status);
}

// True when `fd` was closed and now holds /dev/null.
bool filledWhenClosed(int fd) {
  if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) return false;
  const int null = ::open("/dev/null", O_RDWR);
  if (null >= 0 && null != fd) {
    ::dup2(null, fd);
    ::close(null);
  }
  return true;
}

}  // namespace

LinuxPaths::LinuxPaths(Temporaries temporaries)
    // An unnamed file is linked into place through /proc.
    : unnamed_(temporaries == Temporaries::UnnamedWherePossible &&
               ::access("/proc/self/fd", X_OK) == 0),
      unnamedScratch_(temporaries == Temporaries::UnnamedWherePossible) {
  // The clock file times are taken from, so that a file changed after this
  // never looks older.
  timespec started{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &started);
  leftovers_ = std::make_unique<Leftovers>(started);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  newFileMode_ = 0666 & ~static_cast<unsigned>(mask);
  inputClosed_ = filledWhenClosed(STDIN_FILENO);
  outputClosed_ = filledWhenClosed(STDOUT_FILENO);
  filledWhenClosed(STDERR_FILENO);
}

OpenInput LinuxPaths::openForReading(const std::string& path, FileForm form) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) failPath(errno);
  return inputOn(fd, form);
}

OpenInput LinuxPaths::openStandardInput(FileForm form) {
  if (inputClosed_) failPath(EBADF);
  return inputOn(duplicate(STDIN_FILENO), form);
}

std::unique_ptr<HostFile> LinuxPaths::openStandardOutput(FileForm form) {
  if (outputClosed_) failPath(EBADF);
  const int fd = duplicate(STDOUT_FILENO);
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    const int error = errno;
    ::close(fd);
    failPath(error);
  }
  return fileOn(fd, LinuxFile::Use::Writing, status, form);
}

std::optional<PathStatus> LinuxPaths::statusOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return pathStatus(status);
}

std::optional<PathStatus> LinuxPaths::statusOfEntry(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return std::nullopt;
  return pathStatus(status);
}

std::optional<PathStatus> LinuxPaths::statusOfStandardInput() {
  if (inputClosed_) return std::nullopt;
  return statusOfDescriptor(STDIN_FILENO);
}

std::optional<PathStatus> LinuxPaths::statusOfStandardOutput() {
  if (outputClosed_) return std::nullopt;
  return statusOfDescriptor(STDOUT_FILENO);
}

// A pipe whose reader has gone polls as an error; a socket as hung up.
bool LinuxPaths::standardOutputGone() {
  struct stat status {};
  if (outputClosed_ || ::fstat(STDOUT_FILENO, &status) != 0 ||
      !(S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode))) {
    return false;
  }
  pollfd output{STDOUT_FILENO, POLLOUT, 0};
  return ::poll(&output, 1, 0) == 1 && (output.revents & (POLLERR | POLLHUP)) != 0;
}

void LinuxPaths::checkDirectory(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) failPath(errno);
  if (!S_ISDIR(status.st_mode)) failPath(ENOTDIR);
}

std::unique_ptr<PendingOutput> LinuxPaths::createOutput(const std::string& path, FileForm form,
                                                        std::optional<unsigned> permissions) {
  return std::make_unique<LinuxOutput>(path, form, permissions.value_or(newFileMode_), unnamed_,
                                       *leftovers_);
}

std::unique_ptr<ScratchFile> LinuxPaths::openScratch() {
  return openLinuxScratchFile(unnamedScratch_);
}

}  // namespace swapdoc::host
