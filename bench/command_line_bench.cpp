// The command line on many small files and on one large one, at one job
// and at one job a core: seconds, throughput, and the peak memory of each
// run, measured in a process of its own.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "flow/command_line/command_line.h"
#include "host/linux_paths.h"

namespace {

using swapdoc::bench::Measured;

using namespace swapdoc;

// Nothing on the streams.
struct QuietStreams : StandardStreams {
  void writeOutput(std::string_view) override {}
  void writeError(std::string_view lines) override {
    std::fwrite(lines.data(), 1, lines.size(), stderr);
  }
  bool errorIsTerminal() override { return false; }
  void showStatus(std::string_view, std::string_view) override {}
  void clearStatus() override {}
};

const std::string WORDSTAR_PARAGRAPH =
    "WordSta\xf2 fille\xe4 thi\xf3 lin\xe5 t\xef th\xe5 righ\xf4 margi\xee wit\xe8 soft\xa0\x8d\n"
    "an\xe4 \x13underlined\x13 word\xf3 en\xe4 th\xe5 para\x1fgrap\xe8 here.\r\n\r\n";

// The child: one command line in `directory`, then its peak memory and
// seconds on standard output.
int runOnce(const std::string& directory, std::vector<std::string> arguments) {
  std::filesystem::current_path(directory);
  host::LinuxPaths paths;
  QuietStreams streams;
  const bench::Stopwatch watch;
  const int status = runCommandLine(arguments, {paths, streams, 1});
  bench::reportRun(watch);
  return status;
}

Measured measure(const std::string& self, const bench::ScratchDirectory& scratch,
                 const std::string& arguments) {
  std::filesystem::remove_all(scratch.file("out"));
  std::filesystem::create_directory(scratch.file("out"));
  return bench::measureChild("'" + self + "' --run '" + scratch.path() + "' " + arguments, scratch);
}

void report(const char* what, std::uint64_t bytes, const Measured& one, const Measured& all,
            unsigned cores) {
  std::printf("%s: -j 1 %.2f s (%s, peak %ld KiB), -j %u %.2f s (%s, peak %ld KiB)\n", what,
              one.seconds, bench::megabytesPerSecond(bytes, one.seconds).c_str(), one.peakKib,
              cores, all.seconds, bench::megabytesPerSecond(bytes, all.seconds).c_str(),
              all.peakKib);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--run") {
    return runOnce(argv[2], std::vector<std::string>(argv + 3, argv + argc));
  }
  const std::uint64_t mebibytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 256;
  const int smallFiles = argc > 2 ? std::atoi(argv[2]) : 1000;
  const unsigned cores = bench::allowedCpuCount();
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  const bench::ScratchDirectory scratch;
  std::filesystem::create_directory(scratch.file("small"));
  const std::uint64_t smallSize = 8 << 10;
  std::string smallNames;
  for (int i = 0; i < smallFiles; ++i) {
    const std::string name = "small/document_" + std::to_string(i) + ".ws";
    bench::writeRepeated(scratch.file(name), WORDSTAR_PARAGRAPH, smallSize);
    smallNames += " " + name;
  }
  const std::uint64_t largeSize = mebibytes << 20;
  bench::writeRepeated(scratch.file("LARGE.WS"), WORDSTAR_PARAGRAPH, largeSize);
  const std::string options = "to-dos -q --strip-dots --mark-enhancements -d out";
  const int runs = 3;
  const auto best = [&](const std::string& arguments) {
    Measured fastest = measure(self, scratch, arguments);
    for (int run = 1; run < runs; ++run) {
      const Measured next = measure(self, scratch, arguments);
      if (next.seconds < fastest.seconds) fastest = next;
    }
    return fastest;
  };
  const std::string all = std::to_string(cores);
  const Measured smallOne = best(options + " -j 1" + smallNames);
  const Measured smallAll = best(options + " -j " + all + smallNames);
  const Measured largeOne = best(options + " -j 1 LARGE.WS");
  const Measured largeAll = best(options + " -j " + all + " LARGE.WS");
  const bench::CopyTimes copies = bench::copyTimes(scratch.file("LARGE.WS"), scratch.file("COPY"));
  std::printf("to-dos through the command line, %u CPUs allowed:\n", cores);
  report((std::to_string(smallFiles) + " files of 8 KiB").c_str(), smallSize * smallFiles, smallOne,
         smallAll, cores);
  report((std::to_string(mebibytes) + " MiB in one file").c_str(), largeSize, largeOne, largeAll,
         cores);
  std::printf("one large file against a plain copy: %s\n",
              bench::throughput(largeSize, largeOne.seconds, copies).c_str());
  const bool ran =
      smallOne.peakKib > 0 && smallAll.peakKib > 0 && largeOne.peakKib > 0 && largeAll.peakKib > 0;
  return ran ? 0 : 1;
}
