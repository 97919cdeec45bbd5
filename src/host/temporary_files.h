#pragma once

#include <string>

#include "host/run_ending.h"

namespace swapdoc::host {

// The two ways a file is made that no name shows while it is written: the
// outputs beside their names and the scratch files of a conversion.

// An unnamed file (O_TMPFILE) in `directory`, mode 0600, opened with
// `access` (O_WRONLY or O_RDWR); -1 where the file system has none.
// Raises PathError for any other fault.
int openUnnamedIn(const std::string& directory, int access);

// A new file "DIR/.swapdoc-XXXXXX", mode 0600, opened with `access`; its
// name is in `name` and known to the run's ending as standing there.
// Raises PathError.
int openNamedIn(const std::string& directory, ending::TemporaryName& name, int access);

// "DIR/.swapdoc-XXXXXX" with six random letters and digits into `name`, of
// TemporaryName::SIZE bytes. Raises PathError when the name is too long.
void makeTemporaryName(const std::string& directory, char* name);

}  // namespace swapdoc::host
