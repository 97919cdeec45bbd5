#include "host/temporary_files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/path_calls.h"

namespace swapdoc::host {

namespace {

constexpr int NAME_TRIES = 100;
constexpr std::string_view STEM = ".swapdoc-";
constexpr std::size_t RANDOM = 6;
// The longest file name a directory takes.
constexpr std::size_t NAME_MAX_BYTES = 255;

// The part of an output's name that its temporaries carry: all of it where
// it fits beside the stem, the separator and the random letters.
std::string_view ownerPart(std::string_view owner) {
  return owner.substr(0, std::min(owner.size(), NAME_MAX_BYTES - STEM.size() - 1 - RANDOM));
}

bool isRandomLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether `entry` is a name that makeTemporaryName gives some output.
bool isTemporaryName(std::string_view entry) {
  return entry.size() > STEM.size() + 1 + RANDOM && entry.starts_with(STEM) &&
         entry[entry.size() - RANDOM - 1] == '.' &&
         std::all_of(entry.end() - RANDOM, entry.end(), isRandomLetter);
}

// Whether `entry` is a name that makeTemporaryName gives `owner`.
bool isTemporaryOf(std::string_view entry, std::string_view owner) {
  const std::string_view part = ownerPart(owner);
  if (entry.size() != STEM.size() + part.size() + 1 + RANDOM || !entry.starts_with(STEM)) {
    return false;
  }
  entry.remove_prefix(STEM.size());
  if (!entry.starts_with(part) || entry[part.size()] != '.') return false;
  entry.remove_prefix(part.size() + 1);
  return std::all_of(entry.begin(), entry.end(), isRandomLetter);
}

bool before(const timespec& time, const timespec& since) {
  return time.tv_sec < since.tv_sec ||
         (time.tv_sec == since.tv_sec && time.tv_nsec < since.tv_nsec);
}

// A leftover goes only when it is still the file that was looked at, older
// than the run, and locked by nobody: the run that made it is gone.
void removeIfAbandoned(const std::string& path, const timespec& since) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return;
  struct stat opened {};
  struct stat standing {};
  const bool abandoned = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
                         before(opened.st_mtim, since) &&
                         !(::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) &&
                         ::lstat(path.c_str(), &standing) == 0 &&
                         standing.st_ino == opened.st_ino && standing.st_dev == opened.st_dev;
  if (abandoned) ::unlink(path.c_str());
  ::close(fd);
}

}  // namespace

void makeTemporaryName(const std::string& directory, std::string_view owner, char* name) {
  static constexpr char LETTERS[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const std::string_view part = ownerPart(owner);
  if (directory.size() + 1 + STEM.size() + part.size() + 1 + RANDOM >=
      ending::TemporaryName::SIZE) {
    failPath(ENAMETOOLONG);
  }
  // Seeded from nothing that needs a descriptor, which may have run out.
  thread_local std::minstd_rand random{static_cast<std::uint_fast32_t>(
      std::hash<std::thread::id>{}(std::this_thread::get_id()) ^
      static_cast<std::size_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      static_cast<std::size_t>(::getpid()))};
  char* at = std::copy(directory.begin(), directory.end(), name);
  *at++ = '/';
  at = std::copy(STEM.begin(), STEM.end(), at);
  if (!part.empty()) {
    at = std::copy(part.begin(), part.end(), at);
    *at++ = '.';
  }
  for (std::size_t i = 0; i < RANDOM; ++i) *at++ = LETTERS[random() % (sizeof LETTERS - 1)];
  *at = '\0';
}

int openUnnamedIn(const std::string& directory, int access) {
  const int fd = ::open(directory.c_str(), O_TMPFILE | access | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  // A file system without unnamed files says so in one of these ways.
  if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return -1;
  failPath(errno);
}

int openNamedIn(const std::string& directory, std::string_view owner, ending::TemporaryName& name,
                int access) {
  int fd = -1;
  int error = EEXIST;
  for (int tries = 0; fd < 0 && error == EEXIST && tries < NAME_TRIES; ++tries) {
    const ending::Window window(&name);
    makeTemporaryName(directory, owner, name.text());
    fd = ::open(name.text(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    error = fd < 0 ? errno : 0;
    name.setStanding(fd >= 0);
  }
  if (fd < 0) failPath(error);
  return fd;
}

void Leftovers::removeFor(const std::string& directory, std::string_view owner) {
  std::vector<std::string> names;
  {
    const std::lock_guard lock(mutex_);
    auto [at, added] = found_.try_emplace(directory);
    std::vector<std::string>& standing = at->second;
    if (added) {
      if (DIR* entries = ::opendir(directory.c_str())) {
        while (const dirent* entry = ::readdir(entries)) {
          if (isTemporaryName(entry->d_name)) standing.emplace_back(entry->d_name);
        }
        ::closedir(entries);
      }
    }
    // Each is looked at once: no two outputs of a run share temporaries.
    const auto owned =
        std::partition(standing.begin(), standing.end(),
                       [&](const std::string& name) { return !isTemporaryOf(name, owner); });
    names.assign(std::make_move_iterator(owned), std::make_move_iterator(standing.end()));
    standing.erase(owned, standing.end());
  }
  for (const std::string& name : names) removeIfAbandoned((directory + "/").append(name), since_);
}

void sayLeftBehind(const char* path, const char* reason) noexcept {
  constexpr std::string_view LEAD = "swapdoc: ";
  constexpr std::string_view WORDS = ": temporary file left behind";
  char line[ending::TemporaryName::SIZE + 256];
  std::size_t length = 0;
  const auto put = [&](std::string_view text, bool shown) {
    for (const char c : text) {
      if (length + 2 >= sizeof line) return;
      const auto code = static_cast<unsigned char>(c);
      // No name moves the cursor.
      line[length++] = shown && (code < 32 || code == 127) ? '?' : c;
    }
  };
  if (ending::statusIsShown()) put(ending::ERASE_LINE, false);
  put(LEAD, false);
  put(path, true);
  put(WORDS, false);
  if (reason != nullptr) {
    put(": ", false);
    put(reason, true);
  }
  line[length++] = '\n';
  [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, line, length);
}

}  // namespace swapdoc::host
