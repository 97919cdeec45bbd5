#pragma once

#include <cstdint>

#include "conversion/document/markdown_writer.h"
#include "services/files/disk.h"
#include "services/files/host_paths.h"

namespace swapdoc {

// What a Markdown conversion saw that the user should hear of.
struct MarkdownOutcome {
  std::uint64_t damagedSequences = 0;
  std::uint64_t firstDamagedAt = 0;
};

// Reads the WordStar document `input` to its end and writes its Markdown
// to `output`, in blocks, then closes both. The texts of its notes wait in
// a scratch file of `paths` until the document has been written. Raises
// the system's numbers as the files do, PathError for a scratch file that
// cannot be made.
MarkdownOutcome convertToMarkdown(HostFile& input, HostFile& output, HostPaths& paths,
                                  const MarkdownOptions& options);

}  // namespace swapdoc
