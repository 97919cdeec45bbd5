#include "child_runs.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "bench_support.h"

extern char** environ;

namespace swapdoc::bench {

namespace fs = std::filesystem;

namespace {

pid_t start(const Launch& launch) {
  const int in = ::open(launch.input.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(launch.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  if (!launch.directory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, launch.directory.c_str());
  }
  std::vector<char*> argv;
  for (const std::string& word : launch.words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(in);
  ::close(out);
  return pid;
}

Ran finish(pid_t pid) {
  Ran ran;
  int status = 0;
  rusage usage{};
  if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
    ran.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return ran;
}

}  // namespace

Ran runTogether(const std::vector<Launch>& launches) {
  for (const Launch& launch : launches) {
    if (launch.output != "/dev/null") {
      [[maybe_unused]] const int ignored = ::truncate(launch.output.c_str(), 0);
    }
  }
  const Stopwatch watch;
  std::vector<pid_t> pids;
  for (const Launch& launch : launches) pids.push_back(start(launch));
  Ran all;
  all.ok = true;
  for (const pid_t pid : pids) {
    const Ran one = finish(pid);
    all.ok = all.ok && one.ok;
  }
  all.seconds = watch.seconds();
  return all;
}

Ran run(const Launch& launch) {
  return runTogether({launch});
}

long peakMemoryKib(const Launch& launch) {
  if (launch.output != "/dev/null") {
    [[maybe_unused]] const int ignored = ::truncate(launch.output.c_str(), 0);
  }
  const pid_t pid = start(launch);
  long peak = 0;
  const std::string status = "/proc/" + std::to_string(pid) + "/status";
  for (;;) {
    std::ifstream in(status);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("VmHWM:", 0) == 0) peak = std::max(peak, std::stol(line.substr(6)));
    }
    int ignored = 0;
    if (pid <= 0 || ::waitpid(pid, &ignored, WNOHANG) != 0) break;
    ::usleep(1000);
  }
  return peak;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string allowedCpus(unsigned& count) {
  cpu_set_t set;
  CPU_ZERO(&set);
  count = 0;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return "unknown";
  std::string text;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &set)) continue;
    int last = cpu;
    while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &set)) ++last;
    if (!text.empty()) text += ",";
    text += std::to_string(cpu) + (last > cpu ? "-" + std::to_string(last) : "");
    count += static_cast<unsigned>(last - cpu + 1);
    cpu = last;
  }
  return text + " (" + std::to_string(count) + ")";
}

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  double one = -1;
  in >> one;
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", one);
  return text;
}

bool sameFile(const std::string& a, const std::string& b) {
  std::ifstream first(a, std::ios::binary);
  std::ifstream second(b, std::ios::binary);
  return std::equal(std::istreambuf_iterator<char>(first), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(second), std::istreambuf_iterator<char>());
}

Scratch::Scratch() {
  std::string pattern = (fs::temp_directory_path() / "swapdoc-limit-XXXXXX").string();
  if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

Scratch::~Scratch() {
  std::error_code ignored;
  if (!path_.empty()) fs::remove_all(path_, ignored);
}

}  // namespace swapdoc::bench
