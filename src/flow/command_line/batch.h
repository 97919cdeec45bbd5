#pragma once

#include <vector>

#include "flow/command_line/file_task.h"
#include "services/console/standard_streams.h"
#include "services/files/host_paths.h"

namespace swapdoc {

// The FILEs of one command line, converted `jobs` at a time, each in a
// converter of its own. Messages come in the order of the FILEs whatever
// the number of jobs; on a terminal a progress line shows how far the work
// has come. A signal that asks for the end removes every output not yet in
// place and ends the process by that signal.
class Batch {
 public:
  Batch(std::vector<FileTask> tasks, TaskSettings settings, HostPaths& paths,
        StandardStreams& streams)
      : tasks_(std::move(tasks)),
        settings_(std::move(settings)),
        paths_(paths),
        streams_(streams) {}

  // 0 when every FILE was converted, 1 when any failed.
  int run(int jobs, bool quiet);
  // No "converted N files" at the end: `info` converts nothing.
  void withoutSummary() { summarised_ = false; }

 private:
  // A signal that asks for the end: the outputs not yet in place go, and
  // the process ends by it.
  void stopWhenAsked(TemporaryFiles& temporaries);

  std::vector<FileTask> tasks_;
  TaskSettings settings_;
  HostPaths& paths_;
  StandardStreams& streams_;
  bool summarised_ = true;
};

// "3.4 MB" and the like, in powers of 1000.
std::string byteCount(std::uint64_t bytes);

}  // namespace swapdoc
