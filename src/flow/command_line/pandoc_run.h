#pragma once

#include <optional>
#include <string>

#include "conversion/from_pandoc/wordstar_document_writer.h"
#include "services/files/disk.h"
#include "services/files/host_paths.h"
#include "services/files/pandoc.h"

namespace swapdoc {

// How `to-ws --from` reads its input: FORMAT as pandoc names it, or "json"
// for pandoc's JSON read as it is.
struct FromDocument {
  std::string format;
  WordStarLayout layout;
};

inline constexpr std::string_view PANDOC_JSON = "json";

// Reads the document `input` (through `pandoc` unless it is pandoc's JSON
// already) and writes it to `output` as a WordStar 3/4 document, then
// closes both; says what the WordStar document could not hold. The notes
// wait in a scratch file of `paths`. Raises DocumentError, PandocFailure,
// ScratchFailure and the system's numbers as the files do.
LostInWriting convertFromDocument(HostFile& input, HostFile& output, HostPaths& paths,
                                  Pandoc* pandoc, const FromDocument& from);

// The warning for what was lost, or nothing: the words after the FILE's
// name.
std::string lostWarning(const LostInWriting& lost);

}  // namespace swapdoc
