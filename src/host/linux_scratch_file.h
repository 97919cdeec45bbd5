#pragma once

#include <memory>

#include "services/files/scratch_file.h"

namespace swapdoc::host {

// An unnamed file (O_TMPFILE) in TMPDIR or /tmp; where the file system
// has none, a named one removed at once. Raises PathError when neither can
// be made.
std::unique_ptr<ScratchFile> openLinuxScratchFile();

}  // namespace swapdoc::host
