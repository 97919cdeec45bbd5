// Jobs of one run against runs of their own: the swapdoc binary converting
// the same files with -j N in one process, and as N processes with -j 1
// each taking its share, as `xargs -P N` would run them. In-process jobs
// should scale at least as well. Seconds of the whole, best of a few runs,
// over files of 50 KB and over small files of 8 KiB. Arguments: the number
// of files (2000), and another swapdoc binary to measure instead.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "bench_support.h"

extern char** environ;

namespace {

using namespace swapdoc;

const std::string WORDSTAR_PARAGRAPH =
    "WordSta\xf2 fille\xe4 thi\xf3 lin\xe5 t\xef th\xe5 righ\xf4 margi\xee wit\xe8 soft\xa0\x8d\n"
    "an\xe4 \x13underlined\x13 word\xf3 en\xe4 th\xe5 para\x1fgrap\xe8 here.\r\n\r\n";

// The program measured: the one built here, or another given.
std::string binary = SWAPDOC_BINARY_PATH;

// Starts swapdoc in `directory` with `arguments`, its output discarded.
pid_t start(const std::string& directory, const std::vector<std::string>& arguments) {
  std::vector<std::string> words{binary};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Seconds until every one of the runs has ended; negative when one failed.
double runAll(const std::string& directory, const std::vector<std::vector<std::string>>& runs) {
  std::filesystem::remove_all(directory + "/out");
  std::filesystem::create_directory(directory + "/out");
  const bench::Stopwatch watch;
  std::vector<pid_t> started;
  for (const auto& arguments : runs) started.push_back(start(directory, arguments));
  bool failed = false;
  for (const pid_t pid : started) {
    int status = 0;
    failed |= pid < 0 || ::waitpid(pid, &status, 0) != pid || status != 0;
  }
  return failed ? -1 : watch.seconds();
}

std::vector<std::string> convertingInto(const std::vector<std::string>& files, int jobs) {
  std::vector<std::string> arguments{"to-dos", "-q", "-d", "out", "-j", std::to_string(jobs)};
  arguments.insert(arguments.end(), files.begin(), files.end());
  return arguments;
}

struct Comparison {
  double inProcess;
  double separate;
};

Comparison compare(const std::string& directory, const std::vector<std::string>& files, int jobs) {
  std::vector<std::vector<std::string>> shares(static_cast<std::size_t>(jobs));
  for (std::size_t i = 0; i < files.size(); ++i) {
    shares[i * shares.size() / files.size()].push_back(files[i]);
  }
  std::vector<std::vector<std::string>> separate;
  for (const auto& share : shares) separate.push_back(convertingInto(share, 1));
  // Turn about, so that the machine's other load falls on both alike.
  Comparison best{runAll(directory, {convertingInto(files, jobs)}), runAll(directory, separate)};
  for (int run = 1; run < 7; ++run) {
    best.inProcess = std::min(best.inProcess, runAll(directory, {convertingInto(files, jobs)}));
    best.separate = std::min(best.separate, runAll(directory, separate));
  }
  return best;
}

std::vector<std::string> writeFiles(const bench::ScratchDirectory& scratch, const std::string& set,
                                    int count, std::uint64_t size) {
  std::filesystem::create_directory(scratch.file(set));
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    names.push_back(set + "/document_" + std::to_string(i) + ".ws");
    bench::writeRepeated(scratch.file(names.back()), WORDSTAR_PARAGRAPH, size);
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
  if (argc > 2) binary = argv[2];
  // The CPUs this process may run on, as -j counts them, not the machine's.
  const int cores = static_cast<int>(bench::allowedCpuCount());
  const bench::ScratchDirectory scratch;
  const struct {
    const char* what;
    std::vector<std::string> files;
  } sets[] = {{"files of 50 KB", writeFiles(scratch, "large", count, 50000)},
              {"files of 8 KiB", writeFiles(scratch, "small", count, 8 << 10)}};
  std::vector<int> jobs{1, 2, 3, 4, 8, cores};
  std::sort(jobs.begin(), jobs.end());
  jobs.erase(std::unique(jobs.begin(), jobs.end()), jobs.end());
  // Every one of the N processes has a file of its own.
  std::erase_if(jobs, [&](int n) { return n > cores || n > count; });
  // The small run the tests make only keeps the bench working: one job and
  // the most, not every count between.
  constexpr int SMALL_RUN = 100;
  if (count < SMALL_RUN && jobs.size() > 2) jobs.erase(jobs.begin() + 1, jobs.end() - 1);
  bool ran = true;
  std::printf("to-dos -j N in one process against N processes of -j 1, %d CPUs allowed:\n", cores);
  for (const auto& set : sets) {
    for (const int n : jobs) {
      const Comparison times = compare(scratch.path(), set.files, n);
      ran &= times.inProcess > 0 && times.separate > 0;
      std::printf(
          "%d %s, %2d jobs: in one process %.3f s, as %d processes %.3f s (one process "
          "takes %.0f%% of their time)\n",
          count, set.what, n, times.inProcess, n, times.separate,
          100 * times.inProcess / times.separate);
    }
  }
  return ran ? 0 : 1;
}
