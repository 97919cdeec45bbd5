#include "host/linux_disk.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/linux_file.h"
#include "host/pc_characters.h"
#include "services/errors/run_error.h"
#include "services/files/file_name.h"
#include "services/text/ascii.h"

namespace swapdoc::host {

namespace {

FileIdentity identityOf(const struct stat& status) {
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

bool isHeld(const struct stat& status, const std::vector<FileIdentity>& held) {
  return std::find(held.begin(), held.end(), identityOf(status)) != held.end();
}

void checkDrive(int drive) {
  if (drive != CURRENT_DRIVE && drive != LinuxDisk::DRIVE_C) raiseError(errors::DISK_NOT_READY);
}

void clearNonBlocking(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

ErrorNumber createErrorNumber(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      return errors::DISK_WRITE_PROTECT;
    case EIO:
      return errors::DISK_MEDIA_ERROR;
    default:
      return errors::TOO_MANY_FILES;
  }
}

// The PC bytes of a host name, when every character has one.
std::optional<std::string> pcBytesOf(std::string_view hostName) {
  std::string bytes;
  while (!hostName.empty()) {
    const Utf8Character decoded = decodeUtf8(hostName);
    if (!decoded.character || decoded.length == 0) return std::nullopt;
    const char32_t c = *decoded.character;
    if (c < 128) {
      bytes.push_back(static_cast<char>(c));
    } else {
      const std::optional<std::uint8_t> code = codeOfCharacter(c);
      if (!code || *code < 128 || characterOfCode(*code) != c) return std::nullopt;
      bytes.push_back(static_cast<char>(*code));
    }
    hostName.remove_prefix(decoded.length);
  }
  return bytes;
}

// The name field a user reaches by typing the host name as it stands: only
// where the answer, the name rules and the mapping back all agree.
std::optional<NameField> typeableField(const std::string& hostName) {
  const std::optional<std::string> typed = pcBytesOf(hostName);
  if (!typed) return std::nullopt;
  const std::optional<NameField> field = nameFieldTypedAs(*typed);
  if (!field || hostNameOf(*field) != hostName) return std::nullopt;
  return field;
}

}  // namespace

std::string hostNameOf(const NameField& field) {
  std::string name;
  for (const char byte : typedName(field)) {
    appendUtf8(name, characterOfCode(static_cast<std::uint8_t>(byte)));
  }
  return name;
}

std::string LinuxDisk::pathOf(const FileSpec& name) const {
  return directory_ + "/" + hostNameOf(name.nameField);
}

// The files of the directory whose names differ from `hostName` only in the
// case of their letters.
std::vector<std::string> LinuxDisk::otherCases(const std::string& hostName) const {
  std::vector<std::string> names;
  DIR* directory = ::opendir(directory_.c_str());
  if (directory == nullptr) return names;
  while (const dirent* entry = ::readdir(directory)) {
    const std::string_view found = entry->d_name;
    // Two names that DOS would take for one: alike but for the case of letters.
    if (found == hostName || !sameIgnoringCase(found, hostName)) continue;
    struct stat status {};
    if (::stat((directory_ + "/").append(found).c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
      names.emplace_back(found);
    }
  }
  ::closedir(directory);
  return names;
}

// Names are blind to case, as on DOS: the file of exactly that name, or
// else the one file whose name differs from it only in case.
std::unique_ptr<HostFile> LinuxDisk::openExisting(const FileSpec& name) {
  checkDrive(name.drive);
  const std::string hostName = hostNameOf(name.nameField);
  if (hostName.empty()) raiseError(errors::FILE_NOT_FOUND);
  // Not blocking, so that a pipe of that name cannot hold the program up.
  constexpr int READING = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  int fd = ::open(pathOf(name).c_str(), READING);
  if (fd < 0 && errno == ENOENT) {
    const std::vector<std::string> others = otherCases(hostName);
    if (others.size() != 1) raiseError(errors::FILE_NOT_FOUND);
    fd = ::open((directory_ + "/" + others.front()).c_str(), READING);
  }
  if (fd < 0) raiseError(errno == EIO ? errors::DISK_MEDIA_ERROR : errors::FILE_NOT_FOUND);
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    raiseError(errors::FILE_NOT_FOUND);
  }
  clearNonBlocking(fd);
  return std::make_unique<LinuxFile>(fd, LinuxFile::Use::Reading, identityOf(status), events_);
}

std::unique_ptr<HostFile> LinuxDisk::create(const FileSpec& name,
                                            const std::vector<FileIdentity>& held) {
  checkDrive(name.drive);
  if (hostNameOf(name.nameField).empty()) raiseError(errors::TOO_MANY_FILES);
  const std::string path = pathOf(name);
  struct stat status {};
  bool replacing = ::lstat(path.c_str(), &status) == 0;
  if (replacing) {
    // A symbolic link is never written through, whatever it names: one to
    // an open file fails as that file's name would, any other as a name
    // that is no regular file does.
    if (S_ISLNK(status.st_mode)) {
      struct stat named {};
      const bool open = ::stat(path.c_str(), &named) == 0 && isHeld(named, held);
      raiseError(open ? errors::FILE_ALREADY_OPEN : errors::TOO_MANY_FILES);
    }
    if (isHeld(status, held)) raiseError(errors::FILE_ALREADY_OPEN);
    if (!S_ISREG(status.st_mode)) raiseError(errors::TOO_MANY_FILES);
  } else {
    // The name is created as typed, but never beside the open file that it
    // names in another case.
    for (const std::string& other : otherCases(hostNameOf(name.nameField))) {
      if (::stat((directory_ + "/" + other).c_str(), &status) == 0 && isHeld(status, held)) {
        raiseError(errors::FILE_ALREADY_OPEN);
      }
    }
  }
  // Opened before it is emptied, so that the file it turns out to be can
  // still be refused untouched.
  // A new file is made new (O_EXCL), and so needs no emptying: emptying a
  // file just made would have some file systems write the whole file again
  // when it is closed. One made meanwhile by someone else is replaced.
  // No link is followed (one raced in fails with ELOOP).
  constexpr int WRITING = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;
  int fd = ::open(path.c_str(), replacing ? WRITING : WRITING | O_EXCL, 0666);
  if (fd < 0 && !replacing && errno == EEXIST) {
    replacing = true;
    fd = ::open(path.c_str(), WRITING, 0666);
  }
  if (fd < 0) raiseError(createErrorNumber(errno));
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || isHeld(status, held)) {
    const bool same = isHeld(status, held);
    ::close(fd);
    raiseError(same ? errors::FILE_ALREADY_OPEN : errors::TOO_MANY_FILES);
  }
  // One writer at a time: a file that another run is writing is refused
  // before anything of it is cut. A file system that cannot lock is written
  // unlocked, as it always was.
  if (calls_.lock(fd) != 0 && errno == EWOULDBLOCK) {
    ::close(fd);
    raiseError(errors::FILE_ALREADY_OPEN);
  }
  if (replacing && ::ftruncate(fd, 0) != 0) {
    const int error = errno;
    ::close(fd);
    raiseError(createErrorNumber(error));
  }
  clearNonBlocking(fd);
  return std::make_unique<LinuxFile>(fd, LinuxFile::Use::Writing, identityOf(status), events_,
                                     calls_);
}

std::vector<NameField> LinuxDisk::list(int drive) {
  checkDrive(drive);
  std::vector<NameField> fields;
  DIR* directory = ::opendir(directory_.c_str());
  if (directory == nullptr) return fields;
  while (const dirent* entry = ::readdir(directory)) {
    const std::string hostName = entry->d_name;
    struct stat status {};
    const std::string path = directory_ + "/" + hostName;
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    if (const std::optional<NameField> field = typeableField(hostName)) fields.push_back(*field);
  }
  ::closedir(directory);
  return fields;
}

}  // namespace swapdoc::host
