#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "flow/command_line/file_task.h"
#include "flow/command_line/task_source.h"
#include "services/console/standard_streams.h"
#include "services/errors/error_number.h"
#include "services/files/host_paths.h"

namespace swapdoc {

// The FILEs of one command line, as its source gives them (a walk of a
// tree goes on while the first files are converted), converted `jobs` at a time, each in a
// converter of its own: a single FILE on the calling thread, several on
// worker threads. Messages come in the order of the FILEs whatever the
// number of jobs; on a terminal a progress line shows how far the work has
// come. A FILE that finds no descriptor left while others are open waits
// for one of them to end and is tried again, with one job fewer from then
// on, so that a low limit on open files slows the run but fails no FILE
// that could be converted alone.
class Batch {
 public:
  // `fileCount`: the FILEs named, the most jobs a run without trees or a
  // list needs.
  Batch(TaskSource& source, TaskSettings settings, HostPaths& paths, StandardStreams& streams,
        std::size_t fileCount)
      : source_(source),
        settings_(std::move(settings)),
        paths_(paths),
        streams_(streams),
        fileCount_(fileCount) {}

  // 0 when every FILE was converted or skipped, 1 when any failed.
  int run(int jobs, bool quiet);
  // No "converted N files" at the end: `info` converts nothing.
  void withoutSummary() { summarised_ = false; }

 private:
  int runAlone(const FileTask& task, bool quiet);
  int runMany(std::vector<FileTask> first, int jobs, bool quiet);
  bool progressShown(bool quiet) { return !quiet && streams_.errorIsTerminal(); }
  // False once standard output has failed: the run ends with a message.
  bool writeOutput(const std::string& text);

  TaskSource& source_;
  TaskSettings settings_;
  HostPaths& paths_;
  StandardStreams& streams_;
  std::size_t fileCount_;
  bool summarised_ = true;
  bool outputFailed_ = false;
};

// Why standard output failed: "Bad file descriptor" where it was closed
// (no error number), "Broken pipe" where nobody reads it, else the error's
// message.
std::string standardOutputFailure(HostPaths& paths, std::optional<ErrorNumber> number);

// "3.4 MB" and the like, in powers of 1000.
std::string byteCount(std::uint64_t bytes);

}  // namespace swapdoc
