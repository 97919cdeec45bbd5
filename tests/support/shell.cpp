#include "support/shell.h"

#include <cstdlib>

namespace swapdoc::testing {

std::string shellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

int runShell(const std::string& command) {
  const int status = std::system(command.c_str());
  return status < 0 ? status : (status >> 8) & 0xff;
}

bool installed(const std::string& command) {
  return runShell("command -v " + shellQuoted(command) + " >/dev/null 2>&1") == 0;
}

}  // namespace swapdoc::testing
