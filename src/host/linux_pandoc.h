#pragma once

#include <memory>

#include "services/files/pandoc.h"

namespace swapdoc::host {

// pandoc found on PATH and run with an argument vector, never through a
// shell: its standard input a pipe this process feeds (or /dev/null), its
// output and messages pipes of their own, its signals as a new program's.
// A stop of the run kills it; every run of it is reaped.
std::unique_ptr<Pandoc> makeLinuxPandoc();

}  // namespace swapdoc::host
