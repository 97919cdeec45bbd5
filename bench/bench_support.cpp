#include "bench_support.h"

#include <sched.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace swapdoc::bench {

long peakResidentKib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

void reportRun(const Stopwatch& watch) {
  std::printf("%ld %.3f\n", peakResidentKib(), watch.seconds());
}

Measured measureChild(const std::string& command, const ScratchDirectory& scratch) {
  const std::string result = scratch.file("result");
  Measured measured;
  if (std::system((command + " > '" + result + "'").c_str()) == 0) {
    std::ifstream(result) >> measured.peakKib >> measured.seconds;
  }
  return measured;
}

unsigned allowedCpuCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1u, static_cast<unsigned>(CPU_COUNT(&set)));
}

std::string megabytesPerSecond(std::uint64_t bytes, double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f MB/s", static_cast<double>(bytes) / 1e6 / seconds);
  return text;
}

ScratchDirectory::ScratchDirectory() {
  std::random_device random;
  path_ = (std::filesystem::temp_directory_path() / ("swapdoc-bench-" + std::to_string(random())))
              .string();
  std::filesystem::create_directories(path_);
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

double catSeconds(const std::string& from, const std::string& to) {
  const Stopwatch watch;
  const std::string command = "cat '" + from + "' > '" + to + "'";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "cat failed\n");
  return watch.seconds();
}

std::string throughput(std::uint64_t bytes, double seconds, const CopyTimes& copies) {
  char text[128];
  std::snprintf(text, sizeof text, "%s (%.0f%% of cat, %.0f%% of a read/write copy)",
                megabytesPerSecond(bytes, seconds).c_str(), 100 * copies.cat / seconds,
                100 * copies.readWrite / seconds);
  return text;
}

double userSpaceCopySeconds(const std::string& from, const std::string& to) {
  const Stopwatch watch;
  const std::string command = "dd if='" + from + "' of='" + to + "' bs=64k status=none";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "dd failed\n");
  return watch.seconds();
}

CopyTimes copyTimes(const std::string& from, const std::string& scratchFile) {
  CopyTimes times{};
  times.cat = bestOf(3, [&] {
    std::filesystem::remove(scratchFile);
    return catSeconds(from, scratchFile);
  });
  times.readWrite = bestOf(3, [&] {
    std::filesystem::remove(scratchFile);
    return userSpaceCopySeconds(from, scratchFile);
  });
  std::filesystem::remove(scratchFile);
  return times;
}

void writeRepeated(const std::string& path, const std::string& piece, std::uint64_t bytes,
                   const std::string& head) {
  std::ofstream out(path, std::ios::binary);
  out.write(head.data(), static_cast<std::streamsize>(head.size()));
  std::string block;
  while (block.size() < (1u << 20)) block += piece;
  for (std::uint64_t written = 0; written < bytes;) {
    const std::uint64_t count = std::min<std::uint64_t>(block.size(), bytes - written);
    out.write(block.data(), static_cast<std::streamsize>(count));
    written += count;
  }
}

}  // namespace swapdoc::bench
