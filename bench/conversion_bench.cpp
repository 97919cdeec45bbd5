// Both directions through the real program path: the menu, the dialogue,
// the channels, the converter and its progress marks on the screen model,
// beside cat of the same file in the same run.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_documents.h"
#include "bench_support.h"
#include "whole_program_run.h"

namespace {

using namespace swapdoc;

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t mebibytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 64;
  const std::uint64_t size = mebibytes << 20;
  const bench::ScratchDirectory scratch;
  const int runs = 3;

  bench::writeRepeated(scratch.file("IN.TXT"), bench::plainDosText(), size);
  bench::writeRepeated(scratch.file("IN.WS"), bench::plainWordStarDocument(), size);
  bench::writeRepeated(scratch.file("IN5.WS"), bench::wordStar5Document(), size,
                       bench::wordStar5Header());
  const bench::CopyTimes textCopies =
      bench::copyTimes(scratch.file("IN.TXT"), scratch.file("COPY"));
  const double toWordStar = bench::bestOf(runs, [&] {
    std::filesystem::remove(scratch.file("OUT.WS"));
    return bench::runWholeProgram(scratch.path(), "1\nIN.TXT\nOUT.WS\nx\n", false);
  });
  const bench::CopyTimes documentCopies =
      bench::copyTimes(scratch.file("IN.WS"), scratch.file("COPY"));
  const double toDos = bench::bestOf(runs, [&] {
    std::filesystem::remove(scratch.file("OUT.TXT"));
    return bench::runWholeProgram(scratch.path(), "2\ns\nr\nIN.WS\nOUT.TXT\nx\n", false);
  });
  const double wordStar5ToDos = bench::bestOf(runs, [&] {
    std::filesystem::remove(scratch.file("OUT.TXT"));
    return bench::runWholeProgram(scratch.path(), "2\ns\nr\nIN5.WS\nOUT.TXT\nx\n", false);
  });
  const double toDosOnTerminal = bench::bestOf(runs, [&] {
    std::filesystem::remove(scratch.file("OUT.TXT"));
    return bench::runWholeProgram(scratch.path(), "2\ns\nr\nIN.WS\nOUT.TXT\nx\n", true);
  });
  std::printf("%llu MiB through the whole program:\n", static_cast<unsigned long long>(mebibytes));
  std::printf("DOS to WS  %s\n", bench::throughput(size, toWordStar, textCopies).c_str());
  std::printf("WS to DOS  %s\n", bench::throughput(size, toDos, documentCopies).c_str());
  std::printf("WS 5 to DOS  %s\n", bench::throughput(size, wordStar5ToDos, documentCopies).c_str());
  std::printf("WS to DOS with its progress marks rendered into a pseudo-terminal: %+.1f%% time\n",
              100 * (toDosOnTerminal - toDos) / toDos);
  std::printf("peak memory %ld KiB\n", bench::peakResidentKib());
  return 0;
}
