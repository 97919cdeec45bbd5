#include "host/terminfo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace swapdoc::host {

namespace {

constexpr std::uint16_t LEGACY_MAGIC = 0432;
constexpr std::uint16_t WIDE_NUMBERS_MAGIC = 01036;
constexpr std::size_t HEADER_SIZE = 12;
constexpr std::size_t EXTENDED_HEADER_SIZE = 10;
// The capabilities' places in the standard order of the tables.
constexpr std::size_t GENERIC_TYPE = 6;
constexpr std::size_t HARD_COPY = 7;
constexpr std::size_t CLEAR_TO_LINE_END = 6;
constexpr std::size_t CURSOR_ADDRESS = 10;
// No entry is larger; a larger file is none.
constexpr std::size_t LARGEST_ENTRY = 1 << 15;
constexpr const char* SYSTEM_DIRECTORIES[] = {"/etc/terminfo", "/lib/terminfo",
                                              "/usr/share/terminfo"};

// The little-endian short integers of an entry, read only inside it.
class EntryBytes {
 public:
  explicit EntryBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t size() const { return bytes_.size(); }
  bool holds(std::size_t offset, std::size_t count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }
  int shortAt(std::size_t offset) const {
    return static_cast<std::int16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
  }
  // A count or size, which is never below zero in an entry.
  std::optional<std::size_t> countAt(std::size_t offset) const {
    const int value = shortAt(offset);
    if (value < 0) return std::nullopt;
    return static_cast<std::size_t>(value);
  }
  std::uint8_t at(std::size_t offset) const { return bytes_[offset]; }
  // The NUL-terminated text at `offset`, or nothing when the entry ends
  // before its NUL.
  std::optional<std::string_view> textAt(std::size_t offset) const {
    if (offset >= bytes_.size()) return std::nullopt;
    const auto* start = bytes_.data() + offset;
    const void* nul = std::memchr(start, 0, bytes_.size() - offset);
    if (nul == nullptr) return std::nullopt;
    return std::string_view(
        reinterpret_cast<const char*>(start),
        static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - start));
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

constexpr std::size_t even(std::size_t offset) {
  return offset + offset % 2;
}

// Where the sections of the standard part lie.
struct StandardPart {
  std::size_t numberSize = 2;
  std::size_t flags = 0, flagCount = 0;
  std::size_t offsets = 0, stringCount = 0;
  std::size_t table = 0, tableSize = 0;
  std::size_t end() const { return table + tableSize; }
};

std::optional<StandardPart> standardPart(const EntryBytes& entry) {
  if (!entry.holds(0, HEADER_SIZE)) return std::nullopt;
  StandardPart part;
  const auto magic = static_cast<std::uint16_t>(entry.shortAt(0));
  if (magic == WIDE_NUMBERS_MAGIC) {
    part.numberSize = 4;
  } else if (magic != LEGACY_MAGIC) {
    return std::nullopt;
  }
  std::size_t counts[5];
  for (std::size_t i = 0; i < 5; ++i) {
    const std::optional<std::size_t> count = entry.countAt(2 + 2 * i);
    if (!count) return std::nullopt;
    counts[i] = *count;
  }
  const auto [names, flags, numbers, strings, table] = counts;
  part.flags = HEADER_SIZE + names;
  part.flagCount = flags;
  part.offsets = even(part.flags + part.flagCount) + part.numberSize * numbers;
  part.stringCount = strings;
  part.table = part.offsets + 2 * part.stringCount;
  part.tableSize = table;
  if (!entry.holds(part.table, part.tableSize)) return std::nullopt;
  return part;
}

bool hasStandardString(const EntryBytes& entry, const StandardPart& part, std::size_t index) {
  if (index >= part.stringCount) return false;
  const int offset = entry.shortAt(part.offsets + 2 * index);
  return offset >= 0 && static_cast<std::size_t>(offset) < part.tableSize;
}

// A flag's byte is signed: above zero it is set (tic writes 1), zero or
// below it is absent or cancelled, as the database's own reader takes it.
bool hasFlag(const EntryBytes& entry, const StandardPart& part, std::size_t index) {
  return index<part.flagCount&& static_cast<std::int8_t>(entry.at(part.flags + index))> 0;
}

// Whether the extended capabilities after the standard part give the
// string `name` a value. Their table holds the values first, then the names
// of every extended capability, flags and numbers before strings.
bool hasExtendedString(const EntryBytes& entry, const StandardPart& part, std::string_view name) {
  const std::size_t header = even(part.end());
  if (!entry.holds(header, EXTENDED_HEADER_SIZE)) return false;
  // The header's counts of flags, numbers and strings, then (past the count
  // of the table's items, which the sizes make known) the table's size.
  std::size_t counts[4];
  for (std::size_t i = 0; i < 4; ++i) {
    const std::optional<std::size_t> count = entry.countAt(header + 2 * (i < 3 ? i : 4));
    if (!count) return false;
    counts[i] = *count;
  }
  const auto [flags, numbers, strings, tableSize] = counts;
  const std::size_t values =
      even(header + EXTENDED_HEADER_SIZE + flags) + part.numberSize * numbers;
  const std::size_t names = values + 2 * strings;
  const std::size_t table = names + 2 * (flags + numbers + strings);
  if (!entry.holds(table, tableSize)) return false;
  std::size_t namesStart = 0;
  for (std::size_t i = 0; i < strings; ++i) {
    const std::optional<std::size_t> offset = entry.countAt(values + 2 * i);
    if (!offset) continue;
    const auto value = entry.textAt(table + *offset);
    if (!value) return false;
    namesStart = std::max(namesStart, *offset + value->size() + 1);
  }
  for (std::size_t i = 0; i < strings; ++i) {
    const std::optional<std::size_t> offset = entry.countAt(names + 2 * (flags + numbers + i));
    if (!offset) continue;
    if (entry.textAt(table + namesStart + *offset) == name) {
      return entry.countAt(values + 2 * i).has_value();
    }
  }
  return false;
}

std::optional<std::vector<std::uint8_t>> readSmallFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::vector<std::uint8_t> bytes(LARGEST_ENTRY + 1);
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got > LARGEST_ENTRY) return std::nullopt;
  bytes.resize(got);
  return bytes;
}

void addDirectory(std::vector<std::string>& directories, std::string directory) {
  if (std::find(directories.begin(), directories.end(), directory) == directories.end()) {
    directories.push_back(std::move(directory));
  }
}

std::vector<std::string> directoriesOf(const TerminfoPlaces& places) {
  std::vector<std::string> directories;
  if (places.terminfo && !places.terminfo->empty()) {
    directories.push_back(*places.terminfo);
    return directories;
  }
  if (places.home && !places.home->empty()) addDirectory(directories, *places.home + "/.terminfo");
  if (places.terminfoDirs) {
    std::string_view list = *places.terminfoDirs;
    for (;;) {
      const std::size_t colon = list.find(':');
      const std::string_view directory = list.substr(0, colon);
      addDirectory(directories,
                   directory.empty() ? std::string(SYSTEM_DIRECTORIES[0]) : std::string(directory));
      if (colon == std::string_view::npos) break;
      list.remove_prefix(colon + 1);
    }
  }
  for (const char* directory : SYSTEM_DIRECTORIES) addDirectory(directories, directory);
  return directories;
}

std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

std::optional<TerminfoEntry> parseTerminfo(std::span<const std::uint8_t> bytes) {
  const EntryBytes entry(bytes);
  const std::optional<StandardPart> part = standardPart(entry);
  if (!part) return std::nullopt;
  TerminfoEntry found;
  found.usable = !hasFlag(entry, *part, GENERIC_TYPE) && !hasFlag(entry, *part, HARD_COPY);
  found.cursorAddress = hasStandardString(entry, *part, CURSOR_ADDRESS);
  found.clearToLineEnd = hasStandardString(entry, *part, CLEAR_TO_LINE_END);
  found.cursorStyle = hasExtendedString(entry, *part, "Ss");
  return found;
}

std::vector<std::string> terminfoFiles(std::string_view term, const TerminfoPlaces& places) {
  std::vector<std::string> files;
  if (term.empty() || term == "." || term == ".." || term.find('/') != std::string_view::npos) {
    return files;
  }
  const std::string name(term);
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term.front()));
  for (const std::string& directory : directoriesOf(places)) {
    // Under the first letter, or under its number where names fold case.
    for (const std::string_view folder : {term.substr(0, 1), std::string_view(hex)}) {
      files.push_back(directory);
      files.back().append("/").append(folder).append("/").append(name);
    }
  }
  return files;
}

std::optional<TerminfoEntry> findTerminfo(std::string_view term) {
  const TerminfoPlaces places{environment("TERMINFO"), environment("HOME"),
                              environment("TERMINFO_DIRS")};
  for (const std::string& file : terminfoFiles(term, places)) {
    const std::optional<std::vector<std::uint8_t>> bytes = readSmallFile(file);
    if (!bytes) continue;
    if (std::optional<TerminfoEntry> entry = parseTerminfo(*bytes)) return entry;
  }
  return std::nullopt;
}

}  // namespace swapdoc::host
