#include "bench_support.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace swapdoc::bench {

long peakResidentKib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

std::string megabytesPerSecond(std::uint64_t bytes, double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f MB/s", static_cast<double>(bytes) / 1e6 / seconds);
  return text;
}

}  // namespace swapdoc::bench
