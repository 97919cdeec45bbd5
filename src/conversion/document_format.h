#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "services/files/channel_table.h"

namespace swapdoc {

// Which WordStar wrote a document, as far as reading it goes: release 3 or
// 4, whose high bit marks the last letter of a word, or release 5 to 7,
// whose documents begin with a header and hold symmetrical sequences and
// extended characters among their text.
enum class DocumentFormat : std::uint8_t { WordStar3To4, WordStar5To7 };

// The header a WordStar 5 to 7 document begins with is one symmetrical
// sequence of 128 bytes.
constexpr std::size_t DOCUMENT_HEADER_SIZE = 128;

// The bytes of a WordStar 5 to 7 document that frame its structures.
constexpr std::uint8_t EXTENDED_LEAD_IN = 0x1B;
constexpr std::uint8_t EXTENDED_TRAILER = 0x1C;
constexpr std::uint8_t SEQUENCE_MARK = 0x1D;

// Whether `bytes` begin with that header: 1Dh, the length 125 as two bytes
// low first (the bytes that follow it, up to the end of the header), the
// header's contents, the same two length bytes again and 1Dh, as the last
// of the 128 bytes.
bool isDocumentHeader(std::span<const std::uint8_t> bytes);

// Whether `bytes`, though no header, keep two of its three framings: the
// opening 1Dh, the length after it, and the length again with the closing
// 1Dh as the last three of the 128 bytes. That is what one damaged byte
// leaves of a header, or a header cut short.
bool isDamagedHeader(std::span<const std::uint8_t> bytes);

// How a document begins: which release it is read as, and whether it
// begins with a header that is not whole (and so is read as release 4).
struct DocumentBeginning {
  DocumentFormat format = DocumentFormat::WordStar3To4;
  bool damagedHeader = false;
};

// Decides, from the first record of the input channel, how the document is
// read; a WordStar 5 to 7 header is taken, anything else is left as it is.
// Raises as atEndOfFile does.
DocumentBeginning takeDocumentHeader(ChannelTable& channels, int number);

}  // namespace swapdoc
