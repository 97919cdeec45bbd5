#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace swapdoc::host {

// The few facts of a compiled terminfo entry that the screen relies on,
// read from the entry itself rather than through the terminfo library, whose
// loading would cost every start more than a short conversion takes.
struct TerminfoEntry {
  // Neither a hardcopy terminal nor a generic type with too little in it
  // to drive a screen (the hc and gn flags).
  bool usable = false;
  bool cursorAddress = false;   // cup
  bool clearToLineEnd = false;  // el
  bool cursorStyle = false;     // Ss, an extended capability
};

// The bytes of a compiled entry in the legacy format or the extended-number
// one, with or without the extended capabilities after them; nothing when
// they are no such entry.
std::optional<TerminfoEntry> parseTerminfo(std::span<const std::uint8_t> bytes);

// What of the environment decides where entries are looked for.
struct TerminfoPlaces {
  std::optional<std::string> terminfo;      // TERMINFO
  std::optional<std::string> home;          // HOME
  std::optional<std::string> terminfoDirs;  // TERMINFO_DIRS
};

// The files that may hold TERM's entry, in the order they are tried: the
// TERMINFO directory alone when it is set, otherwise ~/.terminfo, the
// directories of TERMINFO_DIRS (an empty one standing for /etc/terminfo)
// and the system's, each by the entry's first letter and by its code in
// hexadecimal. A name that could reach outside those directories has none.
std::vector<std::string> terminfoFiles(std::string_view term, const TerminfoPlaces& places);

// The first of those files that holds an entry, as the environment gives
// the places.
std::optional<TerminfoEntry> findTerminfo(std::string_view term);

}  // namespace swapdoc::host
