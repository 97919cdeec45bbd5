#pragma once

// One conversion of a generated case, run by the converters going at once
// or statement by statement, and everything a user could tell of it: the
// output file's bytes (the stale bytes after its end mark among them),
// the screen, every error with its program line, and the store. At once,
// the files are the host's own (its buffer, reservations and read-ahead);
// statement by statement, a reference that writes each record through and
// a file read in the case's pieces, which shows what lies past them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "conversion/conversion_state.h"

namespace swapdoc::testing {

// A small, fast, repeatable source of numbers.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 to n - 1.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
  std::size_t between(std::size_t low, std::size_t high) { return low + below(high - low + 1); }
  bool chance(unsigned percent) { return below(100) < percent; }

 private:
  std::uint64_t state_;
};

// One conversion, and the host it runs on.
struct ConversionCase {
  bool toWordStar = true;
  std::string document;
  ConversionOptions options;
  std::size_t storeCapacity = 0;
  // The sizes in which the host's reads come (the last over and over).
  std::vector<std::size_t> chunks;
  // The output file's buffer, and the disk under it.
  std::size_t bufferSize = 1 << 16;
  std::optional<std::uint64_t> room;
  bool canReserve = true;
  std::optional<std::uint64_t> sizeLimit;
  // A second conversion in the same run after it, the other way.
  std::optional<std::string> then;
  // --unix: the DOS side of both conversions a Linux text file.
  bool linuxText = false;
};

struct ConversionSeen {
  std::vector<std::string> outputs;
  std::string errors;  // "number@line " for each, closing ones as "number@close "
  std::string screen;  // every row left, then the screen as it stands
  std::size_t storeUsed = 0;
  friend bool operator==(const ConversionSeen&, const ConversionSeen&) = default;
};

ConversionSeen convertCase(const ConversionCase& c, ConversionPace pace);

// A case made of arbitrary bytes, as a fuzzer gives them: the first few
// choose the direction, the answers and the host, the rest is the
// document.
ConversionCase caseOfBytes(const std::uint8_t* data, std::size_t size);

// The case numbered `index` of the generated family, aimed at the limits:
// lines about the 255 bytes of a line read and about what the store holds,
// soft hyphens at line ends, print codes at record boundaries, end marks at
// any offset of a record, reads that split CR LF, full disks at any record.
ConversionCase generatedCase(std::uint64_t index);

}  // namespace swapdoc::testing
