#pragma once

#include <span>
#include <string>

#include "services/console/standard_streams.h"
#include "services/files/content_digest.h"
#include "services/files/host_paths.h"
#include "services/files/pandoc.h"

namespace swapdoc {

// What the command line runs on.
struct CommandLineHost {
  HostPaths& paths;
  StandardStreams& streams;
  // The processors the process may run on: the jobs run at once by default.
  unsigned processors = 1;
  // What `to-ws --from` runs to read formats other than pandoc's JSON.
  Pandoc* pandoc = nullptr;
  // The digests `info` records; none without it.
  const DigestMaker* digests = nullptr;
};

// The second front end: the dialogue's two conversions, Markdown and `info`
// reached from the command line, files named by host path, many at once,
// for scripts. `arguments` are
// those after the program's name, at least one. Returns the exit status:
// 0 when every FILE was converted or skipped, 1 when any failed, 2 for a
// command line this program does not take.
int runCommandLine(std::span<const std::string> arguments, const CommandLineHost& host);

}  // namespace swapdoc
