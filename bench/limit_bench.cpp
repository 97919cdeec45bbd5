// swapdoc against the plainest filter of each conversion. For each document
// and direction, paired runs interleaved in one round after another: a
// read/write copy (`dd bs=64k`), limit.c (read 64 KiB, transform, write;
// built with -O2), and swapdoc through the command line and through the
// scripted dialogue, each as a process of its own on files in the page
// cache. What is printed is the median over the rounds of each run's time
// as a multiple of the copy's in the same round, and swapdoc's against
// limit.c's. Beside them: the start-up of a one-file conversion of a few
// bytes against /bin/true, and -j N over many files against N processes of
// -j 1 at once. The CPUs named are those the benchmark was allowed to run
// on.
//
// limit_bench [MiB] [rounds] [files for -j]; SWAPDOC_BENCH_PROGRAM names
// another swapdoc to measure (an older build, say).

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench_documents.h"
#include "bench_support.h"
#include "child_runs.h"
#include "whole_program_run.h"

namespace {

using namespace swapdoc;
using namespace swapdoc::bench;
namespace fs = std::filesystem;

struct Programs {
  std::string swapdoc;
  std::string limit;
  // The same filter copying runs of bytes plain once their high bit is
  // off: what it does on WordStar text, faster.
  std::string limitLowBits;
};

struct Document {
  const char* name;
  std::string piece;
  bool toWordStar;
};

// The four runs of one round, in their order for that round.
struct Cell {
  const char* label;
  std::function<Launch()> launch;
  std::function<void()> before;  // outside the clock
};

// One document in one direction: the ratios, and whether swapdoc's two
// outputs were the same. To DOS, swapdoc is held to the faster of the two
// filters in the run.
bool measureDocument(const Programs& programs, const Scratch& scratch, const Document& document,
                     std::uint64_t size, int rounds) {
  const std::string in = scratch.file("IN");
  bench::writeRepeated(in, document.piece, size);
  const std::string direction = document.toWordStar ? "ws" : "dos";
  std::ofstream(scratch.file("answers"))
      << (document.toWordStar ? "1\nIN\nOUT\nx\n" : "2\nr\ns\nIN\nOUT\nx\n");
  enum { DD, LIMIT, LIMIT_LOW_BITS, COMMAND_LINE, DIALOGUE };
  std::vector<Cell> cells = {
      {"dd",
       [&] {
         return Launch{{"/bin/dd", "bs=64k", "status=none"}, in, scratch.file("DD")};
       },
       [] {}},
      {"limit",
       [&] {
         return Launch{{programs.limit, direction}, in, scratch.file("LIMIT")};
       },
       [] {}},
      {"limit, low bits first",
       [&] {
         return Launch{{programs.limitLowBits, direction}, in, scratch.file("LIMIT")};
       },
       [] {}},
      {"cli",
       [&] {
         return Launch{{programs.swapdoc, "to-" + direction}, in, scratch.file("CLI")};
       },
       [] {}},
      {"dialogue",
       [&] {
         return Launch{{programs.swapdoc}, scratch.file("answers"), "/dev/null", scratch.path()};
       },
       [&] { fs::remove(scratch.file("OUT")); }},
  };
  std::vector<std::vector<double>> seconds(cells.size());
  bool ok = true;
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const std::size_t at = (i + static_cast<std::size_t>(round)) % cells.size();
      // DOS to WordStar both filters are the same.
      if (at == LIMIT_LOW_BITS && document.toWordStar) continue;
      cells[at].before();
      const Ran ran = run(cells[at].launch());
      ok = ok && ran.ok;
      seconds[at].push_back(ran.seconds);
    }
  }
  const auto ratio = [&](std::size_t a, std::size_t b) {
    std::vector<double> ratios;
    for (std::size_t round = 0; round < seconds[a].size(); ++round) {
      ratios.push_back(seconds[a][round] / seconds[b][round]);
    }
    return median(ratios);
  };
  const bool lowBits =
      !document.toWordStar && median(seconds[LIMIT_LOW_BITS]) < median(seconds[LIMIT]);
  const std::size_t limit = lowBits ? LIMIT_LOW_BITS : LIMIT;
  const bool same = sameFile(scratch.file("CLI"), scratch.file("OUT"));
  cells[DIALOGUE].before();
  const long peakKib = std::max(peakMemoryKib(cells[COMMAND_LINE].launch()),
                                peakMemoryKib(cells[DIALOGUE].launch()));
  const double cliToLimit = ratio(COMMAND_LINE, limit);
  const double dialogueToLimit = ratio(DIALOGUE, limit);
  char lowBitsColumn[16] = "     -";
  if (!document.toWordStar) {
    std::snprintf(lowBitsColumn, sizeof lowBitsColumn, "%6.2f", ratio(LIMIT_LOW_BITS, DD));
  }
  std::printf("  %-26s %-6s %7.1f ms %6.2f %s %6.2f %6.2f   %6.2f%s %6.2f%s %s %6ld KiB%s\n",
              document.name, document.toWordStar ? "to-ws" : "to-dos", 1000 * median(seconds[DD]),
              ratio(LIMIT, DD), lowBitsColumn, ratio(COMMAND_LINE, DD), ratio(DIALOGUE, DD),
              cliToLimit, cliToLimit <= 1.3 ? " " : "*", dialogueToLimit,
              dialogueToLimit <= 1.3 ? " " : "*", lowBits ? "low" : "   ", peakKib,
              same ? "" : "  OUTPUTS DIFFER");
  return ok && same;
}

// A conversion of a few bytes by name against /bin/true, paired runs: into
// a new output (the last one removed before the clock starts), over an
// existing one with -f, and as a filter.
bool measureStartUp(const Programs& programs, const Scratch& scratch, int pairs) {
  std::ofstream(scratch.file("few.txt")) << "A few words.\r\n";
  const std::string fresh = scratch.file("new.ws");
  const Launch truth{{"/bin/true"}};
  const Launch byName{{programs.swapdoc, "to-ws", "-o", fresh, scratch.file("few.txt")}};
  const Launch replacing{
      {programs.swapdoc, "to-ws", "-f", "-o", scratch.file("few.ws"), scratch.file("few.txt")}};
  const Launch filter{
      {programs.swapdoc, "to-ws"}, scratch.file("few.txt"), scratch.file("few.out")};
  std::vector<double> truths, names, replaced, filters;
  std::vector<double> nameRatios, replacedRatios, filterRatios;
  bool ok = true;
  for (int pair = 0; pair < pairs; ++pair) {
    const Ran t = run(truth);
    ::unlink(fresh.c_str());
    const Ran n = run(byName);
    const Ran r = run(replacing);
    const Ran f = run(filter);
    ok = ok && t.ok && n.ok && r.ok && f.ok;
    truths.push_back(t.seconds);
    names.push_back(n.seconds);
    replaced.push_back(r.seconds);
    filters.push_back(f.seconds);
    nameRatios.push_back(n.seconds / t.seconds);
    replacedRatios.push_back(r.seconds / t.seconds);
    filterRatios.push_back(f.seconds / t.seconds);
  }
  const auto flag = [](double ratio) { return ratio <= 1.5 ? "" : " (more than 1.5)"; };
  std::printf("start-up, median of %d paired runs: /bin/true %.0f us\n", pairs,
              1e6 * median(truths));
  std::printf("  a few bytes by name to a new output %.0f us, %.2f of /bin/true%s\n",
              1e6 * median(names), median(nameRatios), flag(median(nameRatios)));
  std::printf("  the same replacing an output (-f) %.0f us, %.2f of /bin/true%s\n",
              1e6 * median(replaced), median(replacedRatios), flag(median(replacedRatios)));
  std::printf("  as a filter %.0f us, %.2f of /bin/true%s\n", 1e6 * median(filters),
              median(filterRatios), flag(median(filterRatios)));
  return ok;
}

// -j N over many files against N processes of -j 1 at once over the same
// files, shared out evenly.
bool measureJobs(const Programs& programs, const Scratch& scratch, int files, unsigned jobs,
                 int rounds) {
  const std::string directory = scratch.file("many");
  fs::create_directories(directory);
  std::vector<std::string> names;
  for (int i = 0; i < files; ++i) {
    names.push_back(directory + "/doc" + std::to_string(i) + ".ws");
    bench::writeRepeated(names.back(), bench::plainWordStarDocument(), 50'000);
  }
  const std::string outputs = scratch.file("many-out");
  fs::create_directories(outputs);
  const std::vector<std::string> common = {programs.swapdoc, "to-dos", "-q", "-f", "-d", outputs};
  Launch together{common};
  together.words.push_back("-j" + std::to_string(jobs));
  together.words.insert(together.words.end(), names.begin(), names.end());
  std::vector<Launch> apart(jobs, Launch{common});
  for (Launch& launch : apart) launch.words.push_back("-j1");
  for (std::size_t i = 0; i < names.size(); ++i) apart[i % jobs].words.push_back(names[i]);
  std::vector<double> ratios, togetherSeconds, apartSeconds;
  bool ok = true;
  for (int round = 0; round < rounds; ++round) {
    const Ran a = runTogether(apart);
    const Ran t = run(together);
    ok = ok && a.ok && t.ok;
    togetherSeconds.push_back(t.seconds);
    apartSeconds.push_back(a.seconds);
    ratios.push_back(t.seconds / a.seconds);
  }
  std::printf(
      "-j: %d files of 50 KB, median of %d rounds: -j %u %.3f s, %u processes of -j 1 at once "
      "%.3f s: %.2f of them\n",
      files, rounds, jobs, median(togetherSeconds), jobs, median(apartSeconds), median(ratios));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t mebibytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 64;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;
  const int jobFiles = argc > 3 ? std::atoi(argv[3]) : 2000;
  const char* other = std::getenv("SWAPDOC_BENCH_PROGRAM");
  const Programs programs{other != nullptr ? other : SWAPDOC_PROGRAM, LIMIT_FILTER,
                          LIMIT_FILTER_LOW_BITS};
  const Scratch scratch;
  if (!scratch.made()) {
    std::fprintf(stderr, "limit_bench: no scratch directory\n");
    return 1;
  }
  unsigned cpus = 0;
  const std::string cpuList = allowedCpus(cpus);
  std::printf(
      "swapdoc %s against limit.c (-O2) and dd bs=64k: %llu MiB in the page cache (%s), "
      "%d rounds\n",
      programs.swapdoc.c_str(), static_cast<unsigned long long>(mebibytes), scratch.path().c_str(),
      rounds);
  std::printf("CPUs allowed: %s; load average %s at the start\n", cpuList.c_str(),
              loadAverage().c_str());
  std::printf("  %-26s %-6s %10s %6s %6s %6s %6s   %6s  %6s  %s %s\n", "document", "way", "dd",
              "limit", "low", "cli", "dialog", "cli", "dialog", "by", "swapdoc's");
  std::printf("  %-26s %-6s %10s %6s %6s %6s %6s   %6s  %6s  %s %s\n", "", "", "(median)", "/dd",
              "bits", "/dd", "/dd", "/limit", "/limit", "  ", "peak memory");
  const Document documents[] = {
      {"prose, ~60-byte lines", bench::plainDosText(), true},
      {"prose, ~60-byte lines", bench::plainWordStarDocument(), false},
      {"dense WordStar", bench::denseWordStarDocument(), false},
      {"long lines, 250-309 bytes", bench::longLineDosText(), true},
      {"long lines, 250-309 bytes", bench::longLineWordStarDocument(), false},
      {"tiny lines, 0-3 bytes", bench::tinyLineDosText(), true},
      {"tiny lines, 0-3 bytes", bench::tinyLineWordStarDocument(), false},
  };
  bool ok = true;
  for (const Document& document : documents) {
    ok = measureDocument(programs, scratch, document, mebibytes << 20, rounds) && ok;
  }
  std::printf(
      "  (* above 1.3 of limit.c; by low: held to its low-bits-first variant, the faster"
      " there)\n");
  ok = measureStartUp(programs, scratch, std::max(3, rounds * 20)) && ok;
  if (jobFiles > 0) {
    ok =
        measureJobs(programs, scratch, jobFiles, std::max(1u, cpus), std::max(3, rounds / 3)) && ok;
  }
  std::printf("load average %s at the end\n", loadAverage().c_str());
  if (!ok) std::fprintf(stderr, "limit_bench: a run failed\n");
  return ok ? 0 : 1;
}
