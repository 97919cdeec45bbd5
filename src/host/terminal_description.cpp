#include "host/terminal_description.h"

#include <cstdint>

#include <term.h>

namespace swapdoc::host {

namespace {

bool hasString(const char* capability) {
  const char* value = ::tigetstr(capability);
  // An absent string is null; a name that is no string capability is -1.
  return value != nullptr && reinterpret_cast<std::intptr_t>(value) != -1;
}

}  // namespace

TerminalDescription describeTerminal(const char* term) {
  TerminalDescription description;
  if (term == nullptr || *term == '\0') return description;
  int found = 0;
  // Read only: the description is not used to draw, and nothing is sent.
  if (::setupterm(term, -1, &found) != 0 || found != 1) return description;
  description.known = true;
  description.addressesCursor = hasString("cup");
  description.cursorShapes = hasString("Ss");
  description.erasesLine = hasString("el");
  ::del_curterm(cur_term);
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
