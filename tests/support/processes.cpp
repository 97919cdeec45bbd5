#include "support/processes.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <set>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace swapdoc::testing {

namespace {

// What /proc tells of a process, empty when it is gone or not to be read.
// Read with read(2): a stream would throw when the process ends meanwhile.
std::string readProcFile(int pid, const char* name) {
  const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string text;
  char bytes[4096];
  for (ssize_t got; (got = ::read(fd, bytes, sizeof bytes)) > 0;) {
    text.append(bytes, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

bool holdsEntry(const std::string& environment, std::string_view entry) {
  std::size_t at = 0;
  while (at < environment.size()) {
    std::size_t end = environment.find('\0', at);
    if (end == std::string::npos) end = environment.size();
    if (std::string_view(environment).substr(at, end - at) == entry) return true;
    at = end + 1;
  }
  return false;
}

// The state letter after the command's name in /proc/PID/stat.
char stateOf(int pid) {
  const std::string stat = readProcFile(pid, "stat");
  const std::size_t name = stat.rfind(')');
  return name != std::string::npos && name + 2 < stat.size() ? stat[name + 2] : '?';
}

// Looks at the marked processes, calling `each` for every one seen, until
// two looks 20 ms apart find none (a process in the midst of exec shows no
// environment for a moment) or `deadline` has passed; whether none is left.
template <typename Each>
bool lookUntilNoneLeft(std::string_view entry, std::chrono::steady_clock::time_point deadline,
                       Each each) {
  for (int emptyLooks = 0;;) {
    const std::vector<int> marked = processesMarked(entry);
    for (const int pid : marked) each(pid);
    emptyLooks = marked.empty() ? emptyLooks + 1 : 0;
    if (emptyLooks == 2) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

std::vector<int> processesMarked(std::string_view entry) {
  std::vector<int> found;
  std::error_code failed;
  for (const auto& process : std::filesystem::directory_iterator("/proc", failed)) {
    const std::string name = process.path().filename().string();
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (name.empty() || !std::all_of(name.begin(), name.end(), digit)) continue;
    const int pid = std::stoi(name);
    // A zombie's environment reads as empty: it runs no more.
    if (pid != ::getpid() && holdsEntry(readProcFile(pid, "environ"), entry)) {
      found.push_back(pid);
    }
  }
  return found;
}

std::string describeProcess(int pid) {
  std::string command = readProcFile(pid, "cmdline");
  std::replace(command.begin(), command.end(), '\0', ' ');
  while (!command.empty() && command.back() == ' ') command.pop_back();
  return std::to_string(pid) + " " + stateOf(pid) + " " + command;
}

std::vector<std::string> endMarked(std::string_view entry, std::chrono::milliseconds grace) {
  const auto now = [] { return std::chrono::steady_clock::now(); };
  std::vector<std::string> found;
  std::set<int> seen;
  const bool ended = lookUntilNoneLeft(entry, now() + grace, [&](int pid) {
    if (!seen.insert(pid).second) return;
    found.push_back(describeProcess(pid));
    ::kill(pid, SIGCONT);
  });
  // Killed again at every look: one that was starting another meanwhile
  // has that one marked too. One that even SIGKILL does not end within ten
  // seconds (stuck in the kernel) is given up on.
  if (!ended) {
    lookUntilNoneLeft(entry, now() + std::chrono::seconds(10),
                      [](int pid) { ::kill(pid, SIGKILL); });
  }
  return found;
}

}  // namespace swapdoc::testing
