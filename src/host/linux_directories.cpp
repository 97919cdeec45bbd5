// The directories of LinuxPaths: listing one, and making those an output
// needs.

#include <algorithm>
#include <cerrno>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/linux_paths.h"
#include "host/path_calls.h"

namespace swapdoc::host {

namespace {

struct DirectoryCloser {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

}  // namespace

std::vector<DirectoryEntry> LinuxPaths::listDirectory(const std::string& path) {
  const std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(path.c_str()));
  if (!directory) failPath(errno);
  const int fd = ::dirfd(directory.get());
  std::vector<DirectoryEntry> entries;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(directory.get());
    if (entry == nullptr) {
      if (errno != 0) failPath(errno);
      break;
    }
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat status {};
    DirectoryEntry found{name, PathStatus::Kind::Other, {}};
    // An entry gone since the listing began is left out.
    if (::fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const PathStatus what = pathStatus(status);
    found.kind = what.kind;
    found.identity = what.identity;
    entries.push_back(std::move(found));
  }
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return entries;
}

void LinuxPaths::makeDirectories(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string upTo = path.substr(0, slash);
    if (!upTo.empty() && ::mkdir(upTo.c_str(), 0777) != 0 && errno != EEXIST) failPath(errno);
    if (slash == std::string::npos) break;
  }
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) failPath(errno);
  if (!S_ISDIR(status.st_mode)) failPath(ENOTDIR);
}

}  // namespace swapdoc::host
