#pragma once

#include <string>

#include "host/charset.h"

namespace swapdoc::host {

// What the terminal's description (its terminfo entry, found by TERM) says
// of the features the screen relies on.
struct TerminalDescription {
  // TERM names a terminal that the description database holds.
  bool known = false;
  bool addressesCursor = false;
  // The cursor's shape can be set (the Ss capability).
  bool cursorShapes = false;
  // The rest of a line can be erased (the el capability).
  bool erasesLine = false;
};

// `term` as TERM gives it; null when TERM is not set.
TerminalDescription describeTerminal(const char* term);

// The reason a terminal of that TERM cannot show the screen, or empty when
// it can. A terminal the database does not know is taken for one that can,
// as every terminal emulator of today can.
std::string refusalOf(const char* term, const TerminalDescription& description);

// How the screen is shown beyond the few sequences every terminal here has.
struct TerminalTraits {
  const Charset* charset = &Charset::utf8();
  bool cursorShapes = true;
};

}  // namespace swapdoc::host
