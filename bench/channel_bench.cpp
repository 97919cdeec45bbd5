// A text copied through the channels line by line (readLine + writeLine)
// and byte by byte (readBytes + writeText), beside cat of the same file.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "host/linux_disk.h"
#include "services/console/console.h"
#include "services/files/channel_io.h"
#include "services/files/channel_table.h"
#include "support/quiet_host.h"

namespace {

using namespace swapdoc;

struct Copy {
  testing::QuietHost quiet;
  ScreenModel screen{80};
  ToneGenerator tones{quiet, quiet};
  Console console{screen, quiet, tones, quiet};
  TextStore store;
  host::LinuxDisk disk;
  ChannelTable channels{store, disk, console};
  explicit Copy(const std::string& directory) : disk(directory, nullptr) {
    channels.openForInput(1, "IN.TXT");
    channels.openForOutput(2, "OUT.TXT");
  }
};

double copyLines(const std::string& directory) {
  Copy copy(directory);
  const bench::Stopwatch watch;
  TextValue line(copy.store);
  while (!atEndOfFile(copy.channels, 1)) {
    readLine(copy.channels, 1, line);
    writeLine(copy.channels, 2, line.bytes());
  }
  copy.channels.closeAll();
  return watch.seconds();
}

double copyBytes(const std::string& directory) {
  Copy copy(directory);
  const bench::Stopwatch watch;
  TextValue byte(copy.store);
  while (!atEndOfFile(copy.channels, 1)) {
    readBytes(copy.channels, 1, 1, byte);
    writeText(copy.channels, 2, byte.bytes());
  }
  copy.channels.closeAll();
  return watch.seconds();
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t mebibytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 64;
  const std::uint64_t size = mebibytes << 20;
  const bench::ScratchDirectory scratch;
  bench::writeRepeated(scratch.file("IN.TXT"),
                       "The quick brown fox jumps over the lazy dog, again and again.\r\n", size);

  const int runs = 3;
  const bench::CopyTimes copies =
      bench::copyTimes(scratch.file("IN.TXT"), scratch.file("COPY.TXT"));
  const double lines = bench::bestOf(runs, [&] {
    std::filesystem::remove(scratch.file("OUT.TXT"));
    return copyLines(scratch.path());
  });
  std::printf("%llu MiB: cat %s, a read/write copy %s\n",
              static_cast<unsigned long long>(mebibytes),
              bench::megabytesPerSecond(size, copies.cat).c_str(),
              bench::megabytesPerSecond(size, copies.readWrite).c_str());
  std::printf("line by line  %s\n", bench::throughput(size, lines, copies).c_str());
  if (!(argc > 2 && std::string(argv[2]) == "lines")) {
    const double bytes = bench::bestOf(runs, [&] {
      std::filesystem::remove(scratch.file("OUT.TXT"));
      return copyBytes(scratch.path());
    });
    std::printf("byte by byte  %s\n", bench::throughput(size, bytes, copies).c_str());
  }
  std::printf("peak memory %ld KiB\n", bench::peakResidentKib());
  return 0;
}
