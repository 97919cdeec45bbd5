#include "services/files/plain_run.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace swapdoc {

#if !defined(__SSE2__)
namespace {

constexpr bool isSpecial(std::uint8_t byte) {
  return byte == 0 || byte == 10 || byte == 13 || byte == 26;
}

}  // namespace
#endif

std::size_t plainRunLength(const std::uint8_t* bytes, std::size_t most) {
  std::size_t at = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: a line's text is long runs of plain bytes.
  const __m128i zero = _mm_setzero_si128();
  const __m128i lf = _mm_set1_epi8(10);
  const __m128i cr = _mm_set1_epi8(13);
  const __m128i eof = _mm_set1_epi8(26);
  for (; at < most; at += 16) {
    __m128i block;
    std::memcpy(&block, bytes + at, sizeof block);
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, zero), _mm_cmpeq_epi8(block, lf)),
                     _mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, eof)));
    if (const int mask = _mm_movemask_epi8(hits); mask != 0) {
      return std::min(most,
                      at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask))));
    }
  }
  return most;
#else
  while (at < most && !isSpecial(bytes[at])) ++at;
  return at;
#endif
}

}  // namespace swapdoc
