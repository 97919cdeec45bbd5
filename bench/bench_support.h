#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

namespace swapdoc::bench {

// Wall-clock seconds of a piece of work.
class Stopwatch {
 public:
  Stopwatch() : start_(std::chrono::steady_clock::now()) {}
  double seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

// The largest resident set the process has had, in KiB.
long peakResidentKib();

// How many CPUs this process may run on (its affinity), at least 1.
unsigned allowedCpuCount();

std::string megabytesPerSecond(std::uint64_t bytes, double seconds);

struct CopyTimes;
// "N MB/s (X% of cat, Y% of a read/write copy)".
std::string throughput(std::uint64_t bytes, double seconds, const CopyTimes& copies);

// A directory of the benchmark's own, removed at the end.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A run measured in a child process of the benchmark's own, so that its
// peak memory is its own: what the child reports with reportRun.
struct Measured {
  long peakKib = -1;
  double seconds = 0;
};
// The child's side: its peak memory and the seconds since `watch` began,
// on standard output.
void reportRun(const Stopwatch& watch);
// The parent's side: runs `command`, a shell command line that starts the
// child, and reads its report; nothing when the command fails.
Measured measureChild(const std::string& command, const ScratchDirectory& scratch);

// The best of a few runs of a piece of work that returns its seconds: the
// machine's other load only ever adds time.
template <typename Work>
double bestOf(int runs, Work work) {
  double best = work();
  for (int run = 1; run < runs; ++run) best = std::min(best, work());
  return best;
}

// Seconds that `cat` takes to copy a file, for comparison. GNU cat copies
// in the kernel (copy_file_range), which nothing that changes the bytes can;
// `dd bs=64k` reads and writes through user space as swapdoc must.
double catSeconds(const std::string& from, const std::string& to);
double userSpaceCopySeconds(const std::string& from, const std::string& to);

// A plain copy's time by both, best of a few runs.
struct CopyTimes {
  double cat;
  double readWrite;
};
CopyTimes copyTimes(const std::string& from, const std::string& scratchFile);

// Writes `head`, then `bytes` bytes made by `piece` over and over.
void writeRepeated(const std::string& path, const std::string& piece, std::uint64_t bytes,
                   const std::string& head = "");

}  // namespace swapdoc::bench
