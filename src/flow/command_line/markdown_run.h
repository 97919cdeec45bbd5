#pragma once

#include <cstdint>
#include <string>

#include "conversion/markdown/markdown_writer.h"
#include "conversion/wordstar_to_dos.h"
#include "flow/command_line/text_files.h"
#include "services/files/disk.h"
#include "services/files/host_paths.h"

namespace swapdoc {

// Reads the WordStar document `input` to its end and writes its Markdown
// to `output`, in blocks, then closes both; says what damaged sequences it
// read on past. The texts of its notes wait in a scratch file of `paths`
// until the document has been written. Raises the system's numbers as the
// files do, ScratchFailure for the scratch file.
DamagedSequences convertToMarkdown(HostFile& input, HostFile& output, HostPaths& paths,
                                   const MarkdownOptions& options);

}  // namespace swapdoc
