#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "services/text/byte_values.h"

namespace swapdoc {

// Where the bytes that the line rule looks at one by one (CR, LF and zero)
// lie in a stretch of text, found 64 bytes at a time, front to back.
class LineStops {
 public:
  LineStops(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

  // The first such byte at or after `from`, or `limit` (at most the size)
  // when none comes before it. `from` never goes back by a block.
  std::size_t next(std::size_t from, std::size_t limit) {
    std::size_t block = from / BLOCK;
    if (block != block_) load(block);
    std::uint64_t bits = bits_ & (~std::uint64_t{0} << (from % BLOCK));
    while (bits == 0) {
      if ((block + 1) * BLOCK >= limit) return limit;
      load(++block);
      bits = bits_;
    }
    const std::size_t at = block * BLOCK + static_cast<std::size_t>(__builtin_ctzll(bits));
    return at < limit ? at : limit;
  }

 private:
  static constexpr std::size_t BLOCK = 64;

  void load(std::size_t block) {
    block_ = block;
    const std::size_t start = block * BLOCK;
    if (start + BLOCK <= size_) {
      bits_ = stopsIn(bytes_ + start);
      return;
    }
    // The last, short block, completed with bytes that are no stops.
    std::uint8_t last[BLOCK];
    std::memset(last, BLANK, BLOCK);
    std::memcpy(last, bytes_ + start, size_ - start);
    bits_ = stopsIn(last);
  }

#if defined(__SSE2__)
  static std::uint64_t stopsIn(const std::uint8_t* bytes) {
    const __m128i cr = _mm_set1_epi8(static_cast<char>(CR));
    const __m128i lf = _mm_set1_epi8(static_cast<char>(LF));
    const __m128i zero = _mm_setzero_si128();
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < BLOCK; i += 16) {
      __m128i v;
      std::memcpy(&v, bytes + i, sizeof v);
      const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                                        _mm_cmpeq_epi8(v, zero));
      bits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits))) << i;
    }
    return bits;
  }
#else
  static std::uint64_t stopsIn(const std::uint8_t* bytes) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < BLOCK; ++i) {
      const bool stop = bytes[i] == CR || bytes[i] == LF || bytes[i] == 0;
      bits |= static_cast<std::uint64_t>(stop) << i;
    }
    return bits;
  }
#endif

  const std::uint8_t* bytes_;
  std::size_t size_;
  std::size_t block_ = SIZE_MAX;
  std::uint64_t bits_ = 0;
};

}  // namespace swapdoc
