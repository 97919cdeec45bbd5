#pragma once

#include <string>
#include <string_view>

namespace swapdoc::testing {

// A text made safe to stand in a shell command.
std::string shellQuoted(std::string_view text);
// Runs a shell command; its exit status.
int runShell(const std::string& command);
// Whether `command` is found on the PATH. A test that needs a tool fails
// without it, naming the package to install: it never runs on without.
bool installed(const std::string& command);

}  // namespace swapdoc::testing
