#pragma once

#include <memory>
#include <string>

#include <sys/stat.h>

#include "host/linux_file.h"
#include "services/files/host_paths.h"

namespace swapdoc::host {

// PathError for an errno value, in the host's words ("No such file or
// directory"); EEXIST, EMFILE and ENFILE have kinds of their own.
[[noreturn]] void failPath(int error);

PathStatus pathStatus(const struct stat& status);

// A descriptor of the caller's own, taken over by the file, in `form`.
std::unique_ptr<HostFile> fileOn(int fd, LinuxFile::Use use, const struct stat& status,
                                 FileForm form);

// The directory a path names a file of: "." for a bare name.
std::string directoryOf(const std::string& path);

}  // namespace swapdoc::host
