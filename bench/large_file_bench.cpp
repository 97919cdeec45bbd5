// A very large document in both directions through the whole program, each
// conversion in a process of its own so that its peak memory can be read,
// beside the peak of a 1 MiB conversion.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "flow/program.h"
#include "host/linux_disk.h"
#include "support/quiet_host.h"

namespace {

using swapdoc::bench::Measured;

using namespace swapdoc;

const std::string DOS_PARAGRAPH =
    "Plain DOS text of a paragraph, one line of about sixty bytes.\r\n"
    "And a second line of it, with a blank line after the paragraph.\r\n\r\n";
const std::string WORDSTAR_PARAGRAPH =
    "WordSta\xf2 fille\xe4 thi\xf3 lin\xe5 t\xef th\xe5 righ\xf4 margi\xee wit\xe8 soft\xa0\x8d\n"
    "an\xe4 \x02"
    "bold\x02 word\xf3 en\xe4 th\xe5 para\x1fgrap\xe8 here.\r\n\r\n";

// The child: one conversion, then its peak memory and seconds on stdout.
int convertOnce(const std::string& directory, const std::string& direction) {
  testing::QuietHost host;
  host.type(direction == "1" ? "1\nIN\nOUT\nx\n" : "2\ns\nr\nIN\nOUT\nx\n");
  host::LinuxDisk disk(directory, nullptr);
  Program program(HostFacilities{host, host, host, host, disk});
  const bench::Stopwatch watch;
  program.run();
  bench::reportRun(watch);
  return 0;
}

Measured measure(const std::string& self, const bench::ScratchDirectory& scratch,
                 const std::string& direction, std::uint64_t bytes) {
  bench::writeRepeated(scratch.file("IN"), direction == "1" ? DOS_PARAGRAPH : WORDSTAR_PARAGRAPH,
                       bytes);
  const Measured measured = bench::measureChild(
      "'" + self + "' --convert '" + scratch.path() + "' " + direction, scratch);
  std::filesystem::remove(scratch.file("IN"));
  std::filesystem::remove(scratch.file("OUT"));
  return measured;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--convert") return convertOnce(argv[2], argv[3]);
  const std::uint64_t mebibytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 2048;
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  const bench::ScratchDirectory scratch;
  int status = 0;
  for (const std::string direction : {"1", "2"}) {
    const Measured small = measure(self, scratch, direction, std::uint64_t{1} << 20);
    const Measured large = measure(self, scratch, direction, mebibytes << 20);
    const long growth = large.peakKib - small.peakKib;
    std::printf("%s: 1 MiB peaks at %ld KiB, %llu MiB at %ld KiB (%+ld KiB) in %.1f s, %s\n",
                direction == "1" ? "DOS to WS" : "WS to DOS", small.peakKib,
                static_cast<unsigned long long>(mebibytes), large.peakKib, growth, large.seconds,
                bench::megabytesPerSecond(mebibytes << 20, large.seconds).c_str());
    if (small.peakKib < 0 || large.peakKib < 0 || growth > 1024) status = 1;
  }
  return status;
}
