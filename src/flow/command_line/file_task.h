#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "flow/command_line/conversion_run.h"
#include "flow/command_line/output_claims.h"
#include "services/files/content_digest.h"
#include "services/files/host_paths.h"
#include "services/files/pandoc.h"

namespace swapdoc {

// One FILE of the command line and where its output goes.
struct FileTask {
  std::optional<std::string> input;   // nothing: standard input
  std::optional<std::string> output;  // nothing: standard output
  std::string inputName;              // as messages name them
  std::string outputName;             // "output NAME", or "standard output"
  // Why the output is refused whatever is on the disk: it names another
  // FILE, or the output of an earlier one.
  std::optional<std::string> outputRefusal;
  // Found below a directory: converted only when it is of the command's
  // kind (unless --all), its output's directory made first under -d.
  bool chosenByKind = false;
  bool claimWhenTaken = false;  // its output is claimed once it is taken
  std::optional<std::string> outputDirectory;
  // Why it could not even be found: a directory that cannot be read.
  std::optional<std::string> failure;
};

// What every task of one command line shares.
struct TaskSettings {
  ConversionChoice choice;
  bool force = false;
  bool noClobber = false;
  bool keepDate = false;
  bool linuxText = false;
  // The regular files among the FILEs: no output may replace one of them.
  std::vector<FileIdentity> inputs;
  const DigestMaker* digests = nullptr;  // for info's SHA-256
  bool verbose = false;                  // name each file passed over
  OutputClaims* claims = nullptr;        // for the files of a walk
  Pandoc* pandoc = nullptr;              // for to-ws --from a format not JSON
};

struct TaskOutcome {
  enum class Result {
    Converted,
    Skipped,     // --no-clobber, and the output was there
    PassedOver,  // found below a directory, and not of the command's kind
    Failed,
    // No descriptor was left for it just then: worth another try once
    // another file has closed its own.
    ShortOfFiles
  };
  Result result = Result::Failed;
  std::string message;  // "swapdoc: NAME: MESSAGE" for a file that failed
  std::string warning;  // the same for what a converted file was found to hold
  std::string output;   // what `info` says of it, for standard output
};

// Converts one FILE: its input opened, its output refused when it would
// replace an input, write through a link or into something other than a
// file, or (without --force) replace an existing file; written while
// nothing stands at its name, with the input's permissions, and put in
// place once whole. A failure leaves no output behind. For `info` the
// input is only read, and what is said of it is the outcome's `output`.
// The bytes read are added to `bytesRead`.
TaskOutcome convertTask(const FileTask& task, const TaskSettings& settings, HostPaths& paths,
                        std::atomic<std::uint64_t>& bytesRead);

}  // namespace swapdoc
