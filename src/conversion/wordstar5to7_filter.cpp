// The byte filter of WordStarToDos for a document of WordStar 5 to 7, which
// begins with a header. Its text holds, beside what release 4 knows:
// symmetrical sequences (1Dh, two length bytes low first counting every byte
// after them, the type and contents, the length again, 1Dh) for footnotes,
// font tags, notes and the like, skipped whole; and extended characters
// (1Bh, a code, 1Ch). The high bit no longer marks the last letter of a
// word: bytes 128 to 255 are the PC characters of the DOS text, but for the
// soft return (141) and the soft space (160).
//
// A sequence that is not whole is no sequence: its 1Dh goes, and what is
// left of it, as far as it can be told, is read as plain text: its printing
// bytes kept, a CR or soft return with its LF a line end, and every other
// byte dropped, so that no end mark, enhancement or structure of it reaches
// the text after it.

#include <algorithm>
#include <array>

#include "conversion/kept_bytes.h"
#include "conversion/sequence_frame.h"
#include "conversion/wordstar_to_dos.h"
#include "services/errors/run_error.h"
#include "services/files/channel_io.h"
#include "services/text/byte_values.h"

namespace swapdoc {

namespace {

// The statement a kept byte is appended by: the keep test of line 2125
// takes 31 to 127, the one of line 2135 the bytes above.
LineNumber keepLine(std::uint8_t byte) {
  return byte < HIGH_BIT ? 2125 : 2135;
}

constexpr char asKept(char byte) {
  return byte == static_cast<char>(SOFT_SPACE) ? static_cast<char>(BLANK) : byte;
}

}  // namespace

using Within = WordStar5Reading::Within;

// One step by where the reading stands: in the text as lines 2125 to 2165
// take it, or inside a sequence or an extended character, which may run on
// into the next record.
WordStarToDos::Step WordStarToDos::filterWordStar5Step() {
  WordStar5Reading& reading = reading_;
  switch (reading.within) {
    case Within::Sequence: {
      // An end mark or a CR inside it is no text.
      static constexpr StopBytes NO_STOP{};
      const Scanned skipped = atLine(2125, [&] {
        return scanData(context_.channels, INPUT_CHANNEL, NO_STOP, reading.unskipped);
      });
      reading.unskipped -= static_cast<std::uint32_t>(skipped.bytes.size());
      if (reading.unskipped == 0) reading.within = Within::Text;
      if (!skipped.bytes.empty()) atLine(2125, [&] { holdByte(skipped.bytes.back()); });
      return Step::Going;
    }
    case Within::Damaged:
      readDamagedBytes();
      return Step::Going;
    case Within::LeadIn:
      // A damaged opening is no code: the lead-in frames nothing.
      reading.within = Within::Text;
      if (brokenOpeningNext()) return Step::Going;
      reading.code = takeStructureByte();
      reading.within = Within::Code;
      return Step::Going;
    case Within::Code: {
      static constexpr StopBytes ALL_BUT_TRAILER = StopBytes::allBut({EXTENDED_TRAILER});
      reading.within = Within::Text;
      if (brokenOpeningNext()) return takeUnframedCode(reading.code).value_or(Step::Going);
      const Scanned trailer = atLine(
          2125, [&] { return scanData(context_.channels, INPUT_CHANNEL, ALL_BUT_TRAILER, 1); });
      if (!trailer.bytes.empty()) {
        atLine(2125, [&] { holdByte(EXTENDED_TRAILER); });
        appendExtendedCharacter(reading.code);
        return Step::Going;
      }
      return takeUnframedCode(reading.code).value_or(Step::Going);
    }
    case Within::Text:
      break;
  }
  // Whole lines at once from where one begins; the loop then looks at the
  // end of the text again.
  if (state_.pace == ConversionPace::AtOnce && roomForSpans() &&
      state_.variables.currentLine().empty() && finishWordStar5LinesAtHand()) {
    return Step::Going;
  }
  const std::uint64_t clear = clearAhead();
  return clear > 0 ? filterWordStar5Text(clear) : Step::Going;
}

// How many bytes of the text lie before the next damaged opening; 0 when
// the next byte is one, which has then been taken.
std::uint64_t WordStarToDos::clearAhead() {
  const std::uint64_t at =
      atLine(2125, [&] { return dataTaken(context_.channels, INPUT_CHANNEL); });
  if (!brokenOpeningNext()) return clearUntil_ - at;
  takeBrokenOpening(brokenRest_);
  return 0;
}

// Whether the next byte of a WordStar 5 to 7 document is a damaged opening;
// what is known to be clear ahead is asked again only once it is read.
bool WordStarToDos::brokenOpeningNext() {
  if (format_ != DocumentFormat::WordStar5To7) return false;
  ChannelTable& channels = context_.channels;
  const std::uint64_t at = atLine(2125, [&] { return dataTaken(channels, INPUT_CHANNEL); });
  if (at < clearUntil_) return false;
  const BrokenOpenings::Ahead ahead =
      atLine(2125, [&] { return lookForBrokenOpenings(openings_, channels, INPUT_CHANNEL); });
  clearUntil_ = ahead.clearUntil;
  brokenRest_ = ahead.there.bytes;
  return ahead.clearUntil == at && ahead.there.kind == SequenceFrame::Kind::Damaged;
}

// The damaged byte goes as a 1Dh would, and the `rest` of the sequence it
// opens is read as what is left of a damaged one.
void WordStarToDos::takeBrokenOpening(std::uint32_t rest) {
  const std::uint64_t at =
      atLine(2125, [&] { return dataTaken(context_.channels, INPUT_CHANNEL); });
  takeStructureByte();
  noteDamage(at);
  reading_.within = Within::Damaged;
  reading_.until = at + 1 + rest;
}

// A byte of a structure, which may be an end mark.
std::uint8_t WordStarToDos::takeStructureByte() {
  static constexpr StopBytes NO_STOP{};
  const Scanned one =
      atLine(2125, [&] { return scanData(context_.channels, INPUT_CHANNEL, NO_STOP, 1); });
  const std::uint8_t byte = one.bytes.front();
  atLine(2125, [&] { holdByte(byte); });
  return byte;
}

// Kept bytes at once where they provably fit, up to the next damaged
// opening (`clear` bytes on); any other byte, and a kept one the store may
// refuse, read and taken one at a time, so that a refusal names the
// statement it comes from. No high bit is removed.
WordStarToDos::Step WordStarToDos::filterWordStar5Text(std::uint64_t clear) {
  TextValue& currentLine = state_.variables.currentLine();
  const std::size_t room = std::min<std::uint64_t>(currentLine.growthRoom(), clear);
  if (room > 0) {
    const Scanned run = atLine(2125, [&] {
      return scanText(context_.channels, INPUT_CHANNEL, UNKEPT_WORDSTAR5_BYTES, room);
    });
    if (!run.bytes.empty()) {
      currentLine.appendEach(
          std::string_view(reinterpret_cast<const char*>(run.bytes.data()), run.bytes.size()),
          asKept);
      atLine(2125, [&] { holdByte(run.bytes.back()); });
      return Step::Going;
    }
  }
  TextValue& held = state_.variables.heldByte();
  const auto byte = atLine(2125, [&] {
    readBytes(context_.channels, INPUT_CHANNEL, 1, held);
    return held.firstCode();
  });
  if (keptWordStar5Byte(byte)) {
    appendWordStar5Byte(byte);
    return Step::Going;
  }
  return takeWordStar5Control(byte).value_or(Step::Going);
}

// A byte of the text below 31 (or the soft return): a line end, the start of
// an extended character or a sequence, an enhancement code, or nothing.
std::optional<WordStarToDos::Step> WordStarToDos::takeWordStar5Control(std::uint8_t byte) {
  switch (byte) {
    case CR:
    case SOFT_CR:
      endLine();
      return std::nullopt;
    case EXTENDED_LEAD_IN:
      reading_.within = Within::LeadIn;
      return std::nullopt;
    case SEQUENCE_MARK:
      takeSequence();
      return std::nullopt;
    default:
      if (state_.options.replaceEnhancements) replaceEnhancement(byte);
      return std::nullopt;
  }
}

// A 1Dh just taken opens a sequence when the one it begins is whole.
void WordStarToDos::takeSequence() {
  ChannelTable& channels = context_.channels;
  const SequenceFrame frame =
      atLine(2125, [&] { return examineSequence(channels, INPUT_CHANNEL); });
  if (frame.kind == SequenceFrame::Kind::Whole) {
    reading_.within = Within::Sequence;
    reading_.unskipped = frame.bytes;
    return;
  }
  const std::uint64_t at = atLine(2125, [&] { return dataTaken(channels, INPUT_CHANNEL); });
  noteDamage(at - 1);
  if (frame.kind == SequenceFrame::Kind::Damaged) {
    reading_.within = Within::Damaged;
    reading_.until = at + frame.bytes;
  }
}

void WordStarToDos::noteDamage(std::uint64_t at) {
  if (damaged_.count++ == 0) damaged_.first = at;
}

// What is left of a sequence that is not whole, as plain text: its bytes
// that print, at once where they provably fit, and its line ends; every
// other byte goes. A printing one the store may refuse is kept by the
// statement that says so.
void WordStarToDos::readDamagedBytes() {
  static constexpr StopBytes UNPRINTED = StopBytes::of(0xFF, BLANK, {SOFT_CR});
  static constexpr StopBytes NO_STOP{};
  ChannelTable& channels = context_.channels;
  const std::uint64_t at = atLine(2125, [&] { return dataTaken(channels, INPUT_CHANNEL); });
  if (at >= reading_.until) {
    reading_.within = Within::Text;
    return;
  }
  TextValue& currentLine = state_.variables.currentLine();
  const std::size_t room = std::min<std::uint64_t>(currentLine.growthRoom(), reading_.until - at);
  if (room > 0) {
    const Scanned run =
        atLine(2125, [&] { return scanData(channels, INPUT_CHANNEL, UNPRINTED, room); });
    if (!run.bytes.empty()) {
      currentLine.appendEach(
          std::string_view(reinterpret_cast<const char*>(run.bytes.data()), run.bytes.size()),
          asKept);
      atLine(2125, [&] { holdByte(run.bytes.back()); });
      return;
    }
  }
  const Scanned one = atLine(2125, [&] { return scanData(channels, INPUT_CHANNEL, NO_STOP, 1); });
  if (one.bytes.empty()) return;
  const std::uint8_t byte = one.bytes.front();
  atLine(2125, [&] { holdByte(byte); });
  if (byte == CR || byte == SOFT_CR) {
    if (lineFeedNext()) endLine();
  } else if (!UNPRINTED.contains(byte)) {
    appendWordStar5Byte(byte);
  }
}

// Whether an LF comes next: a CR among a sequence's settings, with none
// after it, is no line end.
bool WordStarToDos::lineFeedNext() {
  std::array<std::uint8_t, 1> next{};
  const std::size_t got =
      atLine(2125, [&] { return peekData(context_.channels, INPUT_CHANNEL, 0, next); });
  return got == 1 && (next[0] & LOW_BITS) == LF;
}

// A lead-in with no trailer after its code frames nothing: it goes, and its
// code is a byte of the text where it stands, the byte after it the next.
std::optional<WordStarToDos::Step> WordStarToDos::takeUnframedCode(std::uint8_t code) {
  if (keptWordStar5Byte(code)) {
    appendWordStar5Byte(code);
    return std::nullopt;
  }
  if (code == EOF_MARK) return Step::TextEnd;
  return takeWordStar5Control(code);
}

// An extended character is the PC character of its code; a code below 32,
// or 127, would be a control code in DOS text and goes.
void WordStarToDos::appendExtendedCharacter(std::uint8_t code) {
  if (code < BLANK || code == DELETE) return;
  TextValue& currentLine = state_.variables.currentLine();
  atLine(keepLine(code), [&] { currentLine.append(code); });
}

void WordStarToDos::appendWordStar5Byte(std::uint8_t byte) {
  TextValue& currentLine = state_.variables.currentLine();
  atLine(keepLine(byte),
         [&] { currentLine.append(static_cast<std::uint8_t>(asKept(static_cast<char>(byte)))); });
}

}  // namespace swapdoc
