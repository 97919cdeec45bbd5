#include "host/path_calls.h"

#include <cerrno>
#include <system_error>

#include "host/linux_text_files.h"

namespace swapdoc::host {

namespace {

PathError::Kind kindOf(int error) {
  switch (error) {
    case EEXIST:
      return PathError::Kind::Exists;
    case EMFILE:
    case ENFILE:
      return PathError::Kind::TooManyFiles;
    default:
      return PathError::Kind::Other;
  }
}

FileTime timeOf(const timespec& time) {
  return FileTime{static_cast<std::int64_t>(time.tv_sec), static_cast<std::int64_t>(time.tv_nsec)};
}

}  // namespace

void failPath(int error) {
  throw PathError(kindOf(error), std::error_code(error, std::generic_category()).message());
}

PathStatus pathStatus(const struct stat& status) {
  PathStatus result;
  result.identity = FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                                 static_cast<std::uint64_t>(status.st_ino)};
  if (S_ISREG(status.st_mode)) {
    result.kind = PathStatus::Kind::RegularFile;
  } else if (S_ISDIR(status.st_mode)) {
    result.kind = PathStatus::Kind::Directory;
  } else if (S_ISLNK(status.st_mode)) {
    result.kind = PathStatus::Kind::SymbolicLink;
  }
  result.permissions = static_cast<unsigned>(status.st_mode) & 0777u;
  result.times = FileTimes{timeOf(status.st_atim), timeOf(status.st_mtim)};
  return result;
}

std::unique_ptr<HostFile> fileOn(int fd, LinuxFile::Use use, const struct stat& status,
                                 FileForm form) {
  auto linuxFile = std::make_unique<LinuxFile>(fd, use, pathStatus(status).identity, nullptr);
  linuxFile->watchForChanges(status);
  std::unique_ptr<HostFile> file = std::move(linuxFile);
  if (form == FileForm::Records) return file;
  if (use == LinuxFile::Use::Reading) return std::make_unique<DosTwinReader>(std::move(file));
  return std::make_unique<LinuxTextWriter>(std::move(file));
}

std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace swapdoc::host
