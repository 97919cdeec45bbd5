#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>

#include "services/files/channel_table.h"
#include "services/text/text_value.h"

namespace swapdoc {

// The most bytes one line read holds.
constexpr std::size_t LINE_LIMIT = 255;

// True when no text is left on an input disk channel, also when the next byte
// is the end mark. Raises 52 for a channel not open, 5 for a device and 54
// for an output channel.
bool atEndOfFile(ChannelTable& channels, int number);

// One line: up to a CR (which, with an LF after it, is consumed), at most
// LINE_LIMIT bytes, zero bytes dropped, LFs kept. Raises 62 at the end or on
// an output channel, 52 for a channel not open.
TextValue readLine(ChannelTable& channels, int number);
// The same, the line taking the place of `into`'s old value.
void readLine(ChannelTable& channels, int number, TextValue& into);

// Exactly `count` bytes, unchanged; the end mark for every byte taken at the
// end. Raises 62 on an output channel, 52 for a channel not open.
TextValue readBytes(ChannelTable& channels, int number, int count);
void readBytes(ChannelTable& channels, int number, int count, TextValue& into);

// The bytes an input disk channel holds unread in its record right now:
// those up to the first end mark among them are what as many calls of
// readBytes of one byte would give; the text ends at the end mark. Taking
// them is consumeBytes'.
std::span<const std::uint8_t> bufferedBytes(ChannelTable& channels, int number);
void consumeBytes(ChannelTable& channels, int number, std::size_t count);

// The bytes unchanged; writeLine adds CR LF on a disk, CR on a device.
// Raise 52 for a channel not open, 54 for an input channel.
void writeText(ChannelTable& channels, int number, std::string_view text);
void writeLine(ChannelTable& channels, int number, std::string_view text);
// The join of the pieces, written as one text.
void writeText(ChannelTable& channels, int number, std::initializer_list<std::string_view> pieces);

}  // namespace swapdoc
