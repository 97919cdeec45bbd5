// Any bytes read as a compiled terminfo entry, and any TERM: the reader
// stays inside the entry's bytes (they are copied to a block of their own
// size, which the sanitizers watch), a cut of the entry reads as the whole
// does or as none, and no TERM makes the reader look outside its places.
//
// The input is TERM, a zero byte, then the entry.

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "host/terminfo.h"

namespace {

using swapdoc::host::parseTerminfo;
using swapdoc::host::TerminfoEntry;

std::optional<TerminfoEntry> parsedAlone(const std::uint8_t* data, std::size_t size) {
  // A block of exactly these bytes: a read past them is the sanitizers' to see.
  const std::unique_ptr<std::uint8_t[]> own(new std::uint8_t[size == 0 ? 1 : size]);
  if (size > 0) std::memcpy(own.get(), data, size);
  return parseTerminfo(std::span<const std::uint8_t>(own.get(), size));
}

void checkPlaces(std::string_view term) {
  const swapdoc::host::TerminfoPlaces places{std::nullopt, "/home/u", "/a::/b"};
  constexpr std::string_view DIRECTORIES[] = {"/home/u/.terminfo/", "/a/",
                                              "/etc/terminfo/",     "/b/",
                                              "/lib/terminfo/",     "/usr/share/terminfo/"};
  for (const std::string& file : swapdoc::host::terminfoFiles(term, places)) {
    std::string_view rest;
    for (const std::string_view directory : DIRECTORIES) {
      if (file.starts_with(directory)) rest = std::string_view(file).substr(directory.size());
    }
    REQUIRE(!rest.empty());
    // A letter's directory or its code's, then the name itself, which holds
    // no slash and is no step up or aside.
    const std::size_t slash = rest.find('/');
    REQUIRE(slash == 1 || slash == 2);
    REQUIRE(rest.substr(slash + 1) == term);
    REQUIRE(term.find('/') == std::string_view::npos);
    REQUIRE(term != "." && term != ".." && !term.empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto* zero = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const std::size_t termSize = zero == nullptr ? size : static_cast<std::size_t>(zero - data);
  checkPlaces(std::string_view(reinterpret_cast<const char*>(data), termSize));
  if (zero == nullptr) return 0;
  const std::uint8_t* entry = zero + 1;
  const std::size_t entrySize = size - termSize - 1;
  const std::optional<TerminfoEntry> whole = parsedAlone(entry, entrySize);
  // A cut keeps the standard part's facts or is no entry; only the
  // extended strings can go with the bytes cut away.
  const std::size_t cut = entrySize == 0 ? 0 : (entry[0] * 251u + entrySize) % entrySize;
  const std::optional<TerminfoEntry> shorter = parsedAlone(entry, cut);
  if (shorter) {
    REQUIRE(whole);
    REQUIRE(shorter->usable == whole->usable);
    REQUIRE(shorter->cursorAddress == whole->cursorAddress);
    REQUIRE(shorter->clearToLineEnd == whole->clearToLineEnd);
    REQUIRE(!shorter->cursorStyle || whole->cursorStyle);
  }
  return 0;
}
