#include "host/linux_output.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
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

std::string baseNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

LinuxOutput::LinuxOutput(const std::string& path, FileForm form, unsigned permissions, bool unnamed,
                         Leftovers& leftovers)
    : path_(path), directory_(directoryOf(path)), owner_(baseNameOf(path)) {
  leftovers.removeFor(directory_, owner_);
  if (!unnamed || !openUnnamed()) openNamed();
  // Held to the end, so that no other run takes this for a killed run's.
  ::flock(fd_, LOCK_EX | LOCK_NB);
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
  fd_ = openNamedIn(directory_, owner_, *name_, O_WRONLY);
}

LinuxOutput::~LinuxOutput() {
  discard();
}

void LinuxOutput::discard() noexcept {
  if (name_) {
    {
      const ending::Window window(name_.get());
      removeTemporary(name_->text());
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
// and put over what stands there.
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
    makeTemporaryName(directory_, owner_, name.text());
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.text(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST && tries < NAME_TRIES) continue;
      failPath(errno);
    }
    name.setStanding(true);
    const int error = replaceFrom(name.text());
    if (error != 0) removeTemporary(name.text());
    name.setStanding(false);
    if (error != 0) failPath(error);
    return;
  }
}

void LinuxOutput::renameInPlace(bool replace) {
  {
    const ending::Window window(name_.get());
    const char* from = name_->text();
    if (replace) {
      if (const int error = replaceFrom(from); error != 0) failPath(error);
    } else if (::renameat2(AT_FDCWD, from, AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno != EINVAL && errno != ENOSYS) failPath(errno);
      // A file system that cannot refuse a rename: a link refuses an
      // existing name just as well.
      if (::link(from, path_.c_str()) != 0) failPath(errno);
      removeTemporary(from);
    }
    name_->setStanding(false);
  }
  name_.reset();
}

// The file at `from` takes the output's name, over a regular file only:
// the two change places in one step, and what was displaced is looked at
// before it goes, so that a link or directory raced in at the name is put
// back as it was and refused. 0, or the errno value that refused it; on a
// refusal `from` still holds the output.
int LinuxOutput::replaceFrom(const char* from) {
  const char* to = path_.c_str();
  for (int tries = 0; tries < NAME_TRIES; ++tries) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) == 0) {
      struct stat displaced {};
      if (::lstat(from, &displaced) == 0 && !S_ISREG(displaced.st_mode)) {
        ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE);
        return S_ISLNK(displaced.st_mode) ? ELOOP : S_ISDIR(displaced.st_mode) ? EISDIR : EEXIST;
      }
      // The old output now stands at the temporary name.
      removeTemporary(from);
      return 0;
    }
    if (errno == ENOENT) {
      // Nothing stands at the name now; nothing may be put there meanwhile.
      if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
      if (errno == EEXIST) continue;
    }
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system that cannot exchange names: the kind is looked at first,
    // which leaves a moment between the look and the rename.
    struct stat standing {};
    if (::lstat(to, &standing) == 0 && !S_ISREG(standing.st_mode)) {
      return S_ISLNK(standing.st_mode) ? ELOOP : EISDIR;
    }
    return ::rename(from, to) == 0 ? 0 : errno;
  }
  return EEXIST;
}

// Removing a temporary can fail where the directory was made read-only
// meanwhile: then the user is told what stays.
void LinuxOutput::removeTemporary(const char* name) noexcept {
  if (::unlink(name) == 0 || errno == ENOENT) return;
  const int error = errno;
  sayLeftBehind(name, std::error_code(error, std::generic_category()).message().c_str());
}

}  // namespace swapdoc::host
