#pragma once

#include <memory>

#include "services/files/scratch_file.h"

namespace swapdoc::host {

// A scratch file in TMPDIR or /tmp: an unnamed file where the file system
// has them and `unnamed` allows, else a temporary file by name, removed as
// soon as it is open. Raises PathError when it cannot be made.
std::unique_ptr<ScratchFile> openLinuxScratchFile(bool unnamed);

}  // namespace swapdoc::host
