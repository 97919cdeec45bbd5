#include "host/linux_output.h"

#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/path_calls.h"
#include "host/temporary_files.h"

namespace swapdoc::host {

namespace {

constexpr int NAME_TRIES = 100;

std::string descriptorPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

LinuxOutput::LinuxOutput(const std::string& path, FileForm form, unsigned permissions, bool unnamed)
    : path_(path), directory_(directoryOf(path)) {
  if (!unnamed || !openUnnamed()) openNamed();
  struct stat status {};
  int copy = -1;
  if (::fchmod(fd_, static_cast<mode_t>(permissions)) != 0 || ::fstat(fd_, &status) != 0 ||
      (copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0)) < 0) {
    const int error = errno;
    discard();
    failPath(error);
  }
  file_ = fileOn(copy, LinuxFile::Use::Writing, status, form);
}

bool LinuxOutput::openUnnamed() {
  fd_ = openUnnamedIn(directory_, O_WRONLY);
  return fd_ >= 0;
}

void LinuxOutput::openNamed() {
  name_ = std::make_unique<ending::TemporaryName>();
  fd_ = openNamedIn(directory_, *name_, O_WRONLY);
}

LinuxOutput::~LinuxOutput() {
  discard();
}

void LinuxOutput::discard() noexcept {
  if (name_) {
    {
      const ending::Window window(name_.get());
      ::unlink(name_->text());
      name_->setStanding(false);
    }
    name_.reset();
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void LinuxOutput::putInPlace(bool replace, const std::optional<FileTimes>& times) {
  if (times) {
    const timespec kept[2] = {{static_cast<time_t>(times->accessed.seconds),
                               static_cast<long>(times->accessed.nanoseconds)},
                              {static_cast<time_t>(times->modified.seconds),
                               static_cast<long>(times->modified.nanoseconds)}};
    if (::futimens(fd_, kept) != 0) failPath(errno);
  }
  if (name_) {
    renameInPlace(replace);
  } else {
    linkInPlace(replace);
  }
  ::close(fd_);
  fd_ = -1;
}

// A link at the output's name fails where anything stands there, as
// RENAME_NOREPLACE does; replacing, the link is made at a temporary name
// and renamed over what stands there.
void LinuxOutput::linkInPlace(bool replace) {
  const std::string self = descriptorPath(fd_);
  if (!replace) {
    const ending::Window window;
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      failPath(errno);
    }
    return;
  }
  ending::TemporaryName name;
  for (int tries = 0;; ++tries) {
    const ending::Window window(&name);
    makeTemporaryName(directory_, name.text());
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.text(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST && tries < NAME_TRIES) continue;
      failPath(errno);
    }
    if (::rename(name.text(), path_.c_str()) == 0) return;
    const int error = errno;
    ::unlink(name.text());
    failPath(error);
  }
}

void LinuxOutput::renameInPlace(bool replace) {
  {
    const ending::Window window(name_.get());
    const char* from = name_->text();
    if (replace) {
      if (::rename(from, path_.c_str()) != 0) failPath(errno);
    } else if (::renameat2(AT_FDCWD, from, AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno != EINVAL && errno != ENOSYS) failPath(errno);
      // A file system that cannot refuse a rename: a link refuses an
      // existing name just as well.
      if (::link(from, path_.c_str()) != 0) failPath(errno);
      ::unlink(from);
    }
    name_->setStanding(false);
  }
  name_.reset();
}

}  // namespace swapdoc::host
