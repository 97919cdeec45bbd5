#include "host/terminal_description.h"

#include "host/terminfo.h"

namespace swapdoc::host {

TerminalDescription describeTerminal(const char* term) {
  TerminalDescription description;
  if (term == nullptr || *term == '\0') return description;
  const std::optional<TerminfoEntry> entry = findTerminfo(term);
  // A hardcopy or generic entry says too little to go by: such a terminal
  // is taken as one the database does not know.
  if (!entry || !entry->usable) return description;
  description.known = true;
  description.addressesCursor = entry->cursorAddress;
  description.cursorShapes = entry->cursorStyle;
  description.erasesLine = entry->clearToLineEnd;
  return description;
}

std::string refusalOf(const char* term, const TerminalDescription& description) {
  if (term == nullptr || *term == '\0') {
    return "TERM is not set, so the terminal's type is not known";
  }
  if (description.known && !description.addressesCursor) {
    return "the terminal TERM=" + std::string(term) + " cannot place the cursor";
  }
  return "";
}

}  // namespace swapdoc::host
