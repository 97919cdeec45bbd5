#pragma once

#include <memory>

#include "services/files/scratch_file.h"

namespace swapdoc::host {

// A scratch file in TMPDIR, or where TMPDIR is unset or names no absolute
// directory that can be written, in the system's place for them (P_tmpdir):
// an unnamed file where the file system has them and `unnamed` allows, else
// a temporary file by name, removed as soon as it is open. Raises PathError
// naming the directory when it cannot be made.
std::unique_ptr<ScratchFile> openLinuxScratchFile(bool unnamed);

}  // namespace swapdoc::host
