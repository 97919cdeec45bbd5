#include "host/linux_text_files.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/pc_characters.h"
#include "services/files/channel.h"
#include "services/text/byte_values.h"

namespace swapdoc::host {

namespace {
constexpr std::size_t BUFFER_SIZE = 1 << 16;
}  // namespace

DosTwinReader::DosTwinReader(std::unique_ptr<HostFile> file)
    : file_(std::move(file)), buffer_(BUFFER_SIZE), twin_(2 * BUFFER_SIZE + 1) {}

std::size_t DosTwinReader::read(std::span<std::uint8_t> into) {
  std::size_t delivered = 0;
  while (delivered < into.size()) {
    if (start_ == end_ && !fill()) break;
    const std::size_t count = std::min(into.size() - delivered, end_ - start_);
    std::memcpy(into.data() + delivered, twin_.data() + start_, count);
    start_ += count;
    delivered += count;
  }
  return delivered;
}

// The next piece of the file as its twin: the runs between the LFs that
// need a CR as they stand. False once nothing is left, the end mark given.
bool DosTwinReader::fill() {
  if (endMarked_ && dataEnded_) return false;
  start_ = 0;
  end_ = 0;
  if (dataEnded_) {
    twin_[end_++] = EOF_MARK;
    endMarked_ = true;
    return true;
  }
  const std::size_t got = file_->read(buffer_);
  if (got == 0) {
    dataEnded_ = true;
    return fill();
  }
  const std::uint8_t* in = buffer_.data();
  const std::uint8_t* const inEnd = in + got;
  if (!endMarked_ && std::memchr(in, EOF_MARK, got) != nullptr) endMarked_ = true;
  std::uint8_t* out = twin_.data();
  while (in != inEnd) {
    const void* found = std::memchr(in, LF, static_cast<std::size_t>(inEnd - in));
    const std::uint8_t* const lineFeed =
        found == nullptr ? inEnd : static_cast<const std::uint8_t*>(found);
    if (lineFeed != in) afterCr_ = lineFeed[-1] == CR;
    out = std::copy(in, lineFeed, out);
    in = lineFeed;
    if (in == inEnd) break;
    if (!afterCr_) *out++ = CR;
    *out++ = LF;
    afterCr_ = false;
    ++in;
  }
  end_ = static_cast<std::size_t>(out - twin_.data());
  return true;
}

namespace {

// The UTF-8 of the PC characters 128 to 255, each at most three bytes.
struct PcCharacterUtf8 {
  std::array<std::array<char, 3>, 128> bytes{};
  std::array<std::uint8_t, 128> lengths{};
  PcCharacterUtf8() {
    for (std::size_t code = 0; code < 128; ++code) {
      std::string utf8;
      appendUtf8(utf8, characterOfCode(static_cast<std::uint8_t>(128 + code)));
      lengths[code] = static_cast<std::uint8_t>(utf8.size());
      std::copy(utf8.begin(), utf8.end(), bytes[code].begin());
    }
  }
};

// How many bytes from `in` on pass unchanged: below 128, no CR, no end mark.
std::size_t plainRun(const std::uint8_t* in, const std::uint8_t* end) {
  const std::uint8_t* at = in;
#if defined(__SSE2__)
  for (; end - at >= 16; at += 16) {
    __m128i block;
    std::memcpy(&block, at, 16);
    const __m128i marks = _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(CR)),
                                       _mm_cmpeq_epi8(block, _mm_set1_epi8(EOF_MARK)));
    const auto stops = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(block, marks)));
    if (stops != 0) {
      return static_cast<std::size_t>(at - in) + static_cast<std::size_t>(__builtin_ctz(stops));
    }
  }
#endif
  while (at != end && *at < HIGH_BIT && *at != CR && *at != EOF_MARK) ++at;
  return static_cast<std::size_t>(at - in);
}

}  // namespace

// The records a run at a time into `out`, which has room for three times
// their bytes and one: the plain bytes between the ones that change go out
// as they stand. Where the text goes on.
char* LinuxTextWriter::translate(std::span<const std::uint8_t> records, char* out) {
  static const PcCharacterUtf8 utf8;
  if (ended_ || records.empty()) return out;
  const std::uint8_t* in = records.data();
  const std::uint8_t* const end = in + records.size();
  if (crHeld_) {
    crHeld_ = false;
    if (*in == LF) {
      *out++ = '\n';
      ++in;
    } else {
      *out++ = '\r';
    }
  }
  while (in != end) {
    const std::size_t plain = plainRun(in, end);
    out = std::copy(in, in + plain, out);
    in += plain;
    if (in == end) break;
    const std::uint8_t byte = *in++;
    if (byte == CR) {
      if (in == end) {
        crHeld_ = true;
      } else if (*in == LF) {
        *out++ = '\n';
        ++in;
      } else {
        *out++ = '\r';
      }
    } else if (byte == EOF_MARK) {
      // The text ends here; the rest of the record is filler.
      ended_ = true;
      break;
    } else {
      const std::size_t code = byte - HIGH_BIT;
      out = std::copy_n(utf8.bytes[code].begin(), utf8.lengths[code], out);
    }
  }
  return out;
}

void LinuxTextWriter::write(std::span<const std::uint8_t> records) {
  if (text_.size() < 3 * records.size() + 1) text_.resize(3 * records.size() + 1);
  char* const end = translate(records, text_.data());
  put(std::string_view(text_.data(), static_cast<std::size_t>(end - text_.data())));
}

// Records wait here as long as what they become is sure to fit in the
// room of the file under it: at most three bytes each, and a held CR.
std::span<std::uint8_t> LinuxTextWriter::writeRoom() {
  const std::span<std::uint8_t> room = file_->writeRoom();
  const std::size_t records = room.empty() ? 0 : (room.size() - 1) / 3 / RECORD_SIZE;
  if (records == 0) return {};
  if (staged_.size() < records * RECORD_SIZE) staged_.resize(records * RECORD_SIZE);
  return std::span(staged_.data(), records * RECORD_SIZE);
}

void LinuxTextWriter::wroteInRoom(std::size_t count) {
  const std::span<std::uint8_t> room = file_->writeRoom();
  char* const start = reinterpret_cast<char*>(room.data());
  char* const end = translate(std::span(staged_.data(), count), start);
  file_->wroteInRoom(static_cast<std::size_t>(end - start));
}

// A file whose last write fails is closed by its own end.
void LinuxTextWriter::close() {
  if (crHeld_) {
    crHeld_ = false;
    put("\r");
  }
  file_->close();
}

void LinuxTextWriter::put(std::string_view bytes) {
  if (bytes.empty()) return;
  file_->write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace swapdoc::host
