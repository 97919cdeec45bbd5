// to-md beside to-dos on the same large WordStar document, each through the
// command line in a process of its own so that its peak memory can be read,
// beside the peak of a 1 MiB conversion: the throughput of both, and
// whether to-md's memory stays flat.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "flow/command_line/command_line.h"
#include "host/linux_paths.h"
#include "host/linux_streams.h"

namespace {

using swapdoc::bench::Measured;

using namespace swapdoc;

// Paragraphs of soft returns, enhancements, soft hyphens and characters
// that Markdown must escape, as a WordStar 3/4 document holds them.
const std::string PARAGRAPH =
    "WordSta\xf2 fille\xe4 thi\xf3 lin\xe5 t\xef th\xe5 righ\xf4 margi\xee wit\xe8 soft\xa0\x8d\n"
    "an\xe4 \x02"
    "bold\x02 word\xf3 lik\xe5 RIGHT$(A$, 2) en\xe4 th\xe5 para\x1fgrap\xe8 *here*.\r\n"
    "\r\n    4.  Experience: \x13underlined\x13 @home\r\n\r\n";

// The child: one conversion, then its peak memory and seconds on stdout.
int convertOnce(const std::string& command, const std::string& in, const std::string& out) {
  const std::vector<std::string> arguments{command, "-q", "-f", "-o", out, in};
  host::LinuxPaths paths;
  host::LinuxStreams streams;
  const bench::Stopwatch watch;
  const int status = runCommandLine(arguments, {paths, streams, 1});
  bench::reportRun(watch);
  return status;
}

Measured measure(const std::string& self, const bench::ScratchDirectory& scratch,
                 const std::string& command) {
  const Measured measured =
      bench::measureChild("'" + self + "' --convert " + command + " '" + scratch.file("IN.WS") +
                              "' '" + scratch.file("OUT") + "'",
                          scratch);
  std::filesystem::remove(scratch.file("OUT"));
  return measured;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--convert")
    return convertOnce(argv[2], argv[3], argv[4]);
  const std::uint64_t mebibytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  const bench::ScratchDirectory scratch;
  int status = 0;
  for (const std::string command : {"to-md", "to-dos"}) {
    bench::writeRepeated(scratch.file("IN.WS"), PARAGRAPH, std::uint64_t{1} << 20);
    const Measured small = measure(self, scratch, command);
    bench::writeRepeated(scratch.file("IN.WS"), PARAGRAPH, mebibytes << 20);
    const Measured large = measure(self, scratch, command);
    const long growth = large.peakKib - small.peakKib;
    std::printf("%-6s: 1 MiB peaks at %ld KiB, %llu MiB at %ld KiB (%+ld KiB) in %.1f s, %s\n",
                command.c_str(), small.peakKib, static_cast<unsigned long long>(mebibytes),
                large.peakKib, growth, large.seconds,
                bench::megabytesPerSecond(mebibytes << 20, large.seconds).c_str());
    if (small.peakKib < 0 || large.peakKib < 0 || growth > 1024) status = 1;
  }
  std::filesystem::remove(scratch.file("IN.WS"));
  return status;
}
