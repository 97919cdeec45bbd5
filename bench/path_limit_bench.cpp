// swapdoc's other paths beside the plainest filter of each, as limit_bench
// holds WordStar 3/4 and to-ws to limit.c: WordStar 5 to 7 to DOS beside
// ws5limit.c (as a filter, by name, through the scripted dialogue, and
// with every option set); to-md beside mdlimit.c (prose, dense, long and
// tiny lines, and a WordStar 5 to 7 document); to-dos --unix beside
// limit.c (ws5limit.c for release 5 to 7) and to-ws --unix on LF text
// beside limit.c on the DOS twin of that text. Each filter is built with
// -O2 as its header comment says. Every run is a process of its own on
// files in the page cache; the runs of one row are interleaved round after
// round, and what is printed is the median over the rounds of each run's
// time as a multiple of its filter's in the same round (* above 1.3), and
// the peak memory of swapdoc's runs.
//
// path_limit_bench [MiB] [rounds]; SWAPDOC_BENCH_PROGRAM names another
// swapdoc to measure.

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
  std::string wordStar5Limit;
  std::string markdownLimit;
};

// One run of a row: its label and its launch, given the row's input files.
struct Way {
  const char* label;
  std::function<Launch(const Scratch&)> launch;
};

// A document, the filter's own input where it differs (the DOS twin of LF
// text), the filter's run and swapdoc's.
struct Row {
  const char* name;
  std::string head;
  std::string piece;
  std::string filterPiece;  // empty: the same as swapdoc's
  Way filter;
  std::vector<Way> ways;
};

Way filterWay(const char* label, const std::string& program, std::vector<std::string> words = {}) {
  return {label, [program, words](const Scratch& scratch) {
            std::vector<std::string> all{program};
            all.insert(all.end(), words.begin(), words.end());
            return Launch{all, scratch.file("FILTER-IN"), scratch.file("FILTER-OUT")};
          }};
}

// swapdoc as a filter, standard input to standard output.
Way asFilter(const char* label, const std::string& program, std::vector<std::string> words) {
  return {label, [program, words](const Scratch& scratch) {
            std::vector<std::string> all{program};
            all.insert(all.end(), words.begin(), words.end());
            return Launch{all, scratch.file("IN"), scratch.file("OUT-" + words.front())};
          }};
}

Way byName(const std::string& program, const std::string& command) {
  return {"by name", [program, command](const Scratch& scratch) {
            return Launch{
                {program, command, "-q", "-f", "-o", scratch.file("NAMED"), scratch.file("IN")}};
          }};
}

// The dialogue's choice 2, dot commands retained, enhancements stripped.
Way throughDialogue(const std::string& program) {
  return {"dialogue", [program](const Scratch& scratch) {
            fs::remove(scratch.file("OUT"));
            return Launch{{program}, scratch.file("answers"), "/dev/null", scratch.path()};
          }};
}

bool measureRow(const Scratch& scratch, const Row& row, std::uint64_t size, int rounds) {
  writeRepeated(scratch.file("IN"), row.piece, size, row.head);
  writeRepeated(scratch.file("FILTER-IN"), row.filterPiece.empty() ? row.piece : row.filterPiece,
                size, row.head);
  std::vector<Way> all{row.filter};
  all.insert(all.end(), row.ways.begin(), row.ways.end());
  std::vector<std::vector<double>> seconds(all.size());
  bool ok = true;
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < all.size(); ++i) {
      const std::size_t at = (i + static_cast<std::size_t>(round)) % all.size();
      const Ran ran = run(all[at].launch(scratch));
      ok = ok && ran.ok;
      seconds[at].push_back(ran.seconds);
    }
  }
  long peakKib = 0;
  for (std::size_t i = 1; i < all.size(); ++i) {
    peakKib = std::max(peakKib, peakMemoryKib(all[i].launch(scratch)));
  }
  std::printf("  %-34s %-12s %7.1f ms", row.name, row.filter.label, 1000 * median(seconds[0]));
  for (std::size_t i = 1; i < all.size(); ++i) {
    std::vector<double> ratios;
    for (std::size_t r = 0; r < seconds[i].size(); ++r) {
      ratios.push_back(seconds[i][r] / seconds[0][r]);
    }
    const double ratio = median(ratios);
    std::printf("  %s %.2f%s", all[i].label, ratio, ratio <= 1.3 ? "" : "*");
  }
  std::printf("  %ld KiB%s\n", peakKib, ok ? "" : "  A RUN FAILED");
  return ok;
}

std::vector<Row> rows(const Programs& p) {
  const std::string header = wordStar5Header();
  const std::string ws5 = wordStar5Document();
  const Way ws5Filter = filterWay("ws5limit", p.wordStar5Limit);
  const Way mdFilter = filterWay("mdlimit", p.markdownLimit);
  const Way dosFilter = filterWay("limit dos", p.limit, {"dos"});
  const auto toMarkdown = [&](const char* name, std::string head, std::string piece) {
    return Row{name, std::move(head), std::move(piece),
               {},   mdFilter,        {asFilter("to-md", p.swapdoc, {"to-md"})}};
  };
  return {
      {"WordStar 5-7 to DOS",
       header,
       ws5,
       {},
       ws5Filter,
       {asFilter("filter", p.swapdoc, {"to-dos"}), byName(p.swapdoc, "to-dos"),
        throughDialogue(p.swapdoc),
        asFilter("options", p.swapdoc, {"to-dos", "--strip-dots", "--mark-enhancements"})}},
      toMarkdown("to-md, prose", {}, plainWordStarDocument()),
      toMarkdown("to-md, dense", {}, denseWordStarDocument()),
      toMarkdown("to-md, long lines", {}, longLineWordStarDocument()),
      toMarkdown("to-md, WordStar 5-7", header, ws5),
      toMarkdown("to-md, tiny lines", {}, tinyLineWordStarDocument()),
      {"to-dos --unix, prose",
       {},
       plainWordStarDocument(),
       {},
       dosFilter,
       {asFilter("--unix", p.swapdoc, {"to-dos", "--unix"})}},
      {"to-dos --unix, dense",
       {},
       denseWordStarDocument(),
       {},
       dosFilter,
       {asFilter("--unix", p.swapdoc, {"to-dos", "--unix"})}},
      {"to-dos --unix, WordStar 5-7",
       header,
       ws5,
       {},
       ws5Filter,
       {asFilter("--unix", p.swapdoc, {"to-dos", "--unix"})}},
      {"to-ws --unix, LF text",
       {},
       unixText(plainDosText()),
       plainDosText(),
       filterWay("limit ws", p.limit, {"ws"}),
       {asFilter("--unix", p.swapdoc, {"to-ws", "--unix"})}},
  };
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t mebibytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 64;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;
  const char* other = std::getenv("SWAPDOC_BENCH_PROGRAM");
  const Programs programs{other != nullptr ? other : SWAPDOC_PROGRAM, LIMIT_FILTER,
                          WORDSTAR5_LIMIT_FILTER, MARKDOWN_LIMIT_FILTER};
  const Scratch scratch;
  if (!scratch.made()) {
    std::fprintf(stderr, "path_limit_bench: no scratch directory\n");
    return 1;
  }
  std::ofstream(scratch.file("answers")) << "2\nr\ns\nIN\nOUT\nx\n";
  unsigned cpus = 0;
  const std::string cpuList = allowedCpus(cpus);
  std::printf(
      "swapdoc %s beside the plainest filter of each path: %llu MiB in the page cache, "
      "%d rounds\n",
      programs.swapdoc.c_str(), static_cast<unsigned long long>(mebibytes), rounds);
  std::printf("CPUs allowed: %s; load average %s at the start\n", cpuList.c_str(),
              loadAverage().c_str());
  std::printf("  %-34s %-12s %10s  swapdoc's runs / the filter's (median)  peak memory\n", "path",
              "filter", "(median)");
  bool ok = true;
  for (const Row& row : rows(programs))
    ok = measureRow(scratch, row, mebibytes << 20, rounds) && ok;
  std::printf("  (* above 1.3 of the filter)\nload average %s at the end\n", loadAverage().c_str());
  if (!ok) std::fprintf(stderr, "path_limit_bench: a run failed\n");
  return ok ? 0 : 1;
}
