#include "host/temporary_files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <random>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "host/path_calls.h"

namespace swapdoc::host {

namespace {

constexpr int NAME_TRIES = 100;

}  // namespace

void makeTemporaryName(const std::string& directory, char* name) {
  static constexpr char LETTERS[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static constexpr std::string_view STEM = "/.swapdoc-";
  constexpr std::size_t RANDOM = 6;
  if (directory.size() + STEM.size() + RANDOM >= ending::TemporaryName::SIZE) {
    failPath(ENAMETOOLONG);
  }
  // Seeded from nothing that needs a descriptor, which may have run out.
  thread_local std::minstd_rand random{static_cast<std::uint_fast32_t>(
      std::hash<std::thread::id>{}(std::this_thread::get_id()) ^
      static_cast<std::size_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      static_cast<std::size_t>(::getpid()))};
  char* at = std::copy(directory.begin(), directory.end(), name);
  at = std::copy(STEM.begin(), STEM.end(), at);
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

int openNamedIn(const std::string& directory, ending::TemporaryName& name, int access) {
  int fd = -1;
  int error = EEXIST;
  for (int tries = 0; fd < 0 && error == EEXIST && tries < NAME_TRIES; ++tries) {
    const ending::Window window(&name);
    makeTemporaryName(directory, name.text());
    fd = ::open(name.text(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    error = fd < 0 ? errno : 0;
    name.setStanding(fd >= 0);
  }
  if (fd < 0) failPath(error);
  return fd;
}

}  // namespace swapdoc::host
