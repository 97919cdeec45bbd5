#include "conversion/document_format.h"

#include <array>

#include "services/files/channel_io.h"

namespace swapdoc {

namespace {

// The length a sequence gives counts every byte after its two length bytes.
constexpr std::size_t HEADER_LENGTH = DOCUMENT_HEADER_SIZE - 3;

// The framings of a header, each where the bytes hold it.
struct HeaderFraming {
  bool opening = false;
  bool length = false;
  bool trailer = false;
};

HeaderFraming framingOf(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t LAST = DOCUMENT_HEADER_SIZE - 1;
  const auto lengthAt = [&](std::size_t at) {
    return bytes.size() > at + 1 && bytes[at] == (HEADER_LENGTH & 0xFF) &&
           bytes[at + 1] == (HEADER_LENGTH >> 8);
  };
  return {!bytes.empty() && bytes[0] == SEQUENCE_MARK, lengthAt(1),
          lengthAt(LAST - 2) && bytes.size() > LAST && bytes[LAST] == SEQUENCE_MARK};
}

}  // namespace

bool isDocumentHeader(std::span<const std::uint8_t> bytes) {
  const HeaderFraming framing = framingOf(bytes);
  return framing.opening && framing.length && framing.trailer;
}

bool isDamagedHeader(std::span<const std::uint8_t> bytes) {
  const HeaderFraming framing = framingOf(bytes);
  return framing.opening + framing.length + framing.trailer == 2;
}

DocumentBeginning takeDocumentHeader(ChannelTable& channels, int number) {
  // The end test reads the first record; the header is the whole of it.
  if (atEndOfFile(channels, number)) return {};
  if (takeDataIf(channels, number, DOCUMENT_HEADER_SIZE, isDocumentHeader)) {
    return {DocumentFormat::WordStar5To7, false};
  }
  std::array<std::uint8_t, DOCUMENT_HEADER_SIZE> first{};
  const std::size_t got = peekData(channels, number, 0, first);
  return {DocumentFormat::WordStar3To4, isDamagedHeader(std::span(first).first(got))};
}

}  // namespace swapdoc
