#pragma once

#include <string>
#include <string_view>

namespace swapdoc::testing {

// A text made safe to stand in a shell command.
std::string shellQuoted(std::string_view text);
// Runs a shell command; its exit status.
int runShell(const std::string& command);

}  // namespace swapdoc::testing
