#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "services/files/channel_table.h"
#include "services/files/stop_bytes.h"
#include "services/text/text_value.h"

namespace swapdoc {

// The most bytes one line read holds.
constexpr std::size_t LINE_LIMIT = 255;

namespace channel_access {

// The input disk channel `number` names; else raises BAD_FILE_NUMBER for a
// channel not open, ILLEGAL_FUNCTION_CALL for a device and BAD_FILE_MODE for
// an output channel.
Channel& testableOrRaise(ChannelTable& channels, int number);
inline Channel& testable(ChannelTable& channels, int number) {
  Channel* channel = channels.findDiscardingDead(number);
  if (channel != nullptr && channel->isDisk() && channel->mode == ChannelMode::Input) {
    return *channel;
  }
  return testableOrRaise(channels, number);
}

// The open disk channel `number` names when it is for input (output), or
// null: where the converters take text at hand, or write many bytes at
// once (OutputStretch).
inline Channel* inputDisk(ChannelTable& channels, int number) {
  Channel* channel = channels.findDiscardingDead(number);
  const bool is = channel != nullptr && channel->isDisk() && channel->mode == ChannelMode::Input;
  return is ? channel : nullptr;
}
inline Channel* outputDisk(ChannelTable& channels, int number) {
  Channel* channel = channels.findDiscardingDead(number);
  const bool is = channel != nullptr && channel->isDisk() && channel->mode == ChannelMode::Output;
  return is ? channel : nullptr;
}

}  // namespace channel_access

// True when no text is left on an input disk channel, also when the next byte
// is the end mark. Raises BAD_FILE_NUMBER for a channel not open,
// ILLEGAL_FUNCTION_CALL for a device and BAD_FILE_MODE for an output channel.
inline bool atEndOfFile(ChannelTable& channels, int number) {
  return channel_access::testable(channels, number).atTextEnd();
}

// One line: up to a CR (which, with an LF after it, is consumed), at most
// LINE_LIMIT bytes, zero bytes dropped, LFs kept. Raises INPUT_PAST_END at the
// end or on an output channel, BAD_FILE_NUMBER for a channel not open. The line takes the place of
// `into`'s old value.
void readLine(ChannelTable& channels, int number, TextValue& into);
TextValue readLine(ChannelTable& channels, int number);

// Exactly `count` bytes, unchanged; the end mark for every byte taken at the
// end. Raises INPUT_PAST_END on an output channel, BAD_FILE_NUMBER for a
// channel not open.
TextValue readBytes(ChannelTable& channels, int number, int count);
void readBytes(ChannelTable& channels, int number, int count, TextValue& into);

// The text of an input disk channel a span at a time: the bytes up to the
// first of `stops`, the end of the text or `most` bytes, as far as the
// channel has them at hand (ScanEnd::Paused when it has no more at hand).
// The bytes are what as many readBytes of one byte would give, and are
// taken as those would take them. Raises as atEndOfFile does.
inline Scanned scanText(ChannelTable& channels, int number, const StopBytes& stops,
                        std::size_t most) {
  return channel_access::testable(channels, number).scanText(stops, most);
}

// The same for the data, in which an end mark is a byte like any other.
inline Scanned scanData(ChannelTable& channels, int number, const StopBytes& stops,
                        std::size_t most) {
  return channel_access::testable(channels, number).scanData(stops, most);
}

// Takes the next `count` bytes of data of an input disk channel when they
// are at hand in one piece and `accept` says yes to them; else leaves them.
// Raises as atEndOfFile does.
bool takeDataIf(ChannelTable& channels, int number, std::size_t count,
                bool (*accept)(std::span<const std::uint8_t>));

// True when no byte at all is left on an input disk channel. Unlike
// atEndOfFile an end mark still to be read is a byte like any other, as it
// is inside a structure that may hold one; the next record is read when the
// buffered one is used up. Raises as atEndOfFile does.
inline bool atEndOfData(ChannelTable& channels, int number) {
  return channel_access::testable(channels, number).atDataEnd();
}

// The data `offset` bytes past the next byte of an input disk channel,
// copied into `into` as Channel::peekData copies it, without taking any.
// Raises as atEndOfFile does, and nothing else.
inline std::size_t peekData(ChannelTable& channels, int number, std::size_t offset,
                            std::span<std::uint8_t> into) {
  return channel_access::testable(channels, number).peekData(offset, into);
}

// The same data shown where it lies, as Channel::peekDataInPlace shows it.
inline std::span<const std::uint8_t> peekDataInPlace(ChannelTable& channels, int number,
                                                     std::size_t offset,
                                                     std::span<std::uint8_t> scratch) {
  return channel_access::testable(channels, number).peekDataInPlace(offset, scratch);
}

// Where the next byte of an input disk channel lies in its file, counted
// from 0. Raises as atEndOfFile does.
inline std::uint64_t dataTaken(ChannelTable& channels, int number) {
  return channel_access::testable(channels, number).dataTaken();
}

namespace channel_access {

// Stores the pieces, then `lineEnd`, in the record being filled of the disk
// output channel `number`, when they all fit there: then no record is
// written, and nothing can fail. False, with nothing stored, otherwise.
inline bool storedInRecord(ChannelTable& channels, int number,
                           std::initializer_list<std::string_view> pieces,
                           std::string_view lineEnd) {
  Channel* channel = channels.findDiscardingDead(number);
  if (channel == nullptr || channel->mode != ChannelMode::Output || !channel->isDisk()) {
    return false;
  }
  std::size_t total = lineEnd.size();
  for (const std::string_view piece : pieces) total += piece.size();
  if (total > channel->recordRoom()) return false;
  for (const std::string_view piece : pieces) channel->storeInRecord(piece);
  channel->storeInRecord(lineEnd);
  return true;
}

// writeText, or writeLine when `asLine`, in every case.
void writePieces(ChannelTable& channels, int number, std::initializer_list<std::string_view> pieces,
                 bool asLine);

}  // namespace channel_access

// The bytes unchanged, the pieces as the one text they join into; writeLine
// adds CR LF on a disk, CR on a device. Raise BAD_FILE_NUMBER for a channel
// not open, BAD_FILE_MODE for an input channel. A stop the host asks for meanwhile takes effect
// once the whole text is written. The record being filled takes most texts whole, inline.
inline void writeText(ChannelTable& channels, int number,
                      std::initializer_list<std::string_view> pieces) {
  if (!channel_access::storedInRecord(channels, number, pieces, {})) {
    channel_access::writePieces(channels, number, pieces, false);
  }
}
inline void writeText(ChannelTable& channels, int number, std::string_view text) {
  writeText(channels, number, {text});
}
inline void writeLine(ChannelTable& channels, int number, std::string_view text) {
  if (!channel_access::storedInRecord(channels, number, {text}, "\r\n")) {
    channel_access::writePieces(channels, number, {text}, true);
  }
}

}  // namespace swapdoc
