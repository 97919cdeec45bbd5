#include "host/linux_paths.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/linux_file.h"
#include "host/linux_scratch_file.h"
#include "host/linux_text_files.h"

namespace swapdoc::host {

namespace {

// The host's words for an errno value: "No such file or directory".
std::string words(int error) {
  return std::error_code(error, std::generic_category()).message();
}

[[noreturn]] void fail(int error) {
  throw PathError(error == EEXIST ? PathError::Kind::Exists : PathError::Kind::Other, words(error));
}

FileIdentity identityOf(const struct stat& status) {
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

PathStatus pathStatus(const struct stat& status) {
  PathStatus result;
  result.identity = identityOf(status);
  if (S_ISREG(status.st_mode)) {
    result.kind = PathStatus::Kind::RegularFile;
  } else if (S_ISDIR(status.st_mode)) {
    result.kind = PathStatus::Kind::Directory;
  }
  return result;
}

std::optional<PathStatus> statusOfDescriptor(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return std::nullopt;
  return pathStatus(status);
}

// A descriptor of the caller's own, taken over by the file; a directory is
// refused, as reading one would fail anyway.
std::unique_ptr<HostFile> fileOn(int fd, LinuxFile::Use use, FileForm form) {
  struct stat status {};
  int error = 0;
  if (::fstat(fd, &status) != 0) {
    error = errno;
  } else if (S_ISDIR(status.st_mode)) {
    error = EISDIR;
  }
  if (error != 0) {
    ::close(fd);
    fail(error);
  }
  std::unique_ptr<HostFile> file =
      std::make_unique<LinuxFile>(fd, use, identityOf(status), nullptr);
  if (form == FileForm::Records) return file;
  if (use == LinuxFile::Use::Reading) return std::make_unique<DosTwinReader>(std::move(file));
  return std::make_unique<LinuxTextWriter>(std::move(file));
}

int duplicate(int fd) {
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) fail(errno);
  return copy;
}

std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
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

LinuxPaths::LinuxPaths() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  newFileMode_ = 0666 & ~static_cast<unsigned>(mask);
  inputClosed_ = filledWhenClosed(STDIN_FILENO);
  outputClosed_ = filledWhenClosed(STDOUT_FILENO);
  filledWhenClosed(STDERR_FILENO);
}

std::unique_ptr<HostFile> LinuxPaths::openForReading(const std::string& path, FileForm form) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) fail(errno);
  return fileOn(fd, LinuxFile::Use::Reading, form);
}

std::unique_ptr<HostFile> LinuxPaths::openStandardInput(FileForm form) {
  if (inputClosed_) fail(EBADF);
  return fileOn(duplicate(STDIN_FILENO), LinuxFile::Use::Reading, form);
}

std::unique_ptr<HostFile> LinuxPaths::openStandardOutput(FileForm form) {
  if (outputClosed_) fail(EBADF);
  return fileOn(duplicate(STDOUT_FILENO), LinuxFile::Use::Writing, form);
}

std::optional<PathStatus> LinuxPaths::statusOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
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

void LinuxPaths::checkDirectory(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) fail(errno);
  if (!S_ISDIR(status.st_mode)) fail(ENOTDIR);
}

TemporaryFile LinuxPaths::createBeside(const std::string& path, FileForm form) {
  std::string name = directoryOf(path) + "/.swapdoc-XXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) fail(errno);
  if (::fchmod(fd, static_cast<mode_t>(newFileMode_)) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlink(name.c_str());
    fail(error);
  }
  return TemporaryFile{fileOn(fd, LinuxFile::Use::Writing, form), name};
}

void LinuxPaths::putInPlace(const std::string& temporary, const std::string& path, bool replace) {
  if (replace) {
    if (::rename(temporary.c_str(), path.c_str()) != 0) fail(errno);
    return;
  }
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
    return;
  }
  if (errno != EINVAL && errno != ENOSYS) fail(errno);
  // A file system that cannot refuse a rename: a link refuses an existing
  // name just as well.
  if (::link(temporary.c_str(), path.c_str()) != 0) fail(errno);
  ::unlink(temporary.c_str());
}

void LinuxPaths::remove(const std::string& path) noexcept {
  ::unlink(path.c_str());
}

std::unique_ptr<ScratchFile> LinuxPaths::openScratch() {
  return openLinuxScratchFile();
}

}  // namespace swapdoc::host
