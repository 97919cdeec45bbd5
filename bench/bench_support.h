#pragma once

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

std::string megabytesPerSecond(std::uint64_t bytes, double seconds);

}  // namespace swapdoc::bench
