#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "flow/command_line/conversion_run.h"
#include "services/files/host_paths.h"

namespace swapdoc {

// One FILE of the command line and where its output goes.
struct FileTask {
  std::optional<std::string> input;   // nothing: standard input
  std::optional<std::string> output;  // nothing: standard output
  std::string inputName;              // as messages name them
  std::string outputName;
  // Why the output is refused whatever is on the disk: it names another
  // FILE, or the output of an earlier one.
  std::optional<std::string> outputRefusal;
};

// What every task of one command line shares.
struct TaskSettings {
  ConversionChoice choice;
  bool force = false;
  bool linuxText = false;
  // The regular files among the FILEs: no output may replace one of them.
  std::vector<FileIdentity> inputs;
};

// The temporary files that stand beside outputs while they are written, so
// that a run stopped by a signal can remove them all; once it has, or once
// `stopping` says so, no more are taken and none is put in place.
class TemporaryFiles {
 public:
  explicit TemporaryFiles(std::function<bool()> stopping) : stopping_(std::move(stopping)) {}

  // False when the run is stopping: the caller removes its file itself.
  bool add(const std::string& path);
  // Puts the file in place by `place`, unless the run is stopping: false
  // then, and the file is still the caller's.
  bool putInPlace(const std::string& path, const std::function<void()>& place);
  void forget(const std::string& path);
  void removeAll(HostPaths& paths);

 private:
  std::function<bool()> stopping_;
  std::mutex mutex_;
  std::set<std::string> paths_;
  bool closed_ = false;
};

struct TaskOutcome {
  bool converted = false;
  std::string message;  // "swapdoc: NAME: MESSAGE" for a file that failed
  std::string warning;  // the same for what a converted file was found to hold
  std::string output;   // what `info` says of it, for standard output
};

// Converts one FILE: its input opened, its output refused when it would
// replace an input or (without --force) an existing file, written to a
// temporary file beside it and renamed into place once whole. A failure
// leaves no output behind.
TaskOutcome convertTask(const FileTask& task, const TaskSettings& settings, HostPaths& paths,
                        TemporaryFiles& temporaries, std::atomic<std::uint64_t>& bytesRead);

}  // namespace swapdoc
