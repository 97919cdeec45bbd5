#pragma once

// Runs of whole programs as processes of their own, for the benchmarks that
// time swapdoc beside the plainest filter of a conversion: their launch,
// their time, their peak memory, and what the runs have around them.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace swapdoc::bench {

// One program run: its words, where its standard streams come from and
// go, the directory it runs in.
struct Launch {
  explicit Launch(std::vector<std::string> words_, std::string input_ = "/dev/null",
                  std::string output_ = "/dev/null", std::string directory_ = {})
      : words(std::move(words_)),
        input(std::move(input_)),
        output(std::move(output_)),
        directory(std::move(directory_)) {}
  std::vector<std::string> words;
  std::string input;
  std::string output;
  std::string directory;
};

struct Ran {
  double seconds = 0;
  bool ok = false;
};

// Several runs at once, timed together. Their outputs are emptied before
// the clock starts: no run pays for truncating the last one's.
Ran runTogether(const std::vector<Launch>& launches);
Ran run(const Launch& launch);

// The most memory a run held, untimed: its high-water mark as the kernel
// shows it, read every millisecond while it runs. (A spawned child's own
// resource usage counts the parent's memory at the spawn.)
long peakMemoryKib(const Launch& launch);

double median(std::vector<double> values);

// The CPUs this process may run on, as "0-3,8 (5)", and how many.
std::string allowedCpus(unsigned& count);
std::string loadAverage();

bool sameFile(const std::string& a, const std::string& b);

// Files of the benchmark's own, in the page cache once written, on the
// file system of temporary files as the other benchmarks have them.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  bool made() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace swapdoc::bench
