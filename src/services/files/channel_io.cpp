#include "services/files/channel_io.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "services/console/break_stop.h"
#include "services/errors/run_error.h"

namespace swapdoc {

namespace {

constexpr std::uint8_t CR = 13;
constexpr std::uint8_t LF = 10;
constexpr std::uint8_t ZERO = 0;

Channel& openChannel(ChannelTable& channels, int number) {
  Channel* channel = channels.find(number);
  if (channel == nullptr) raiseError(errors::BAD_FILE_NUMBER);
  return *channel;
}

Channel& readableChannel(ChannelTable& channels, int number) {
  Channel& channel = openChannel(channels, number);
  if (channel.mode != ChannelMode::Input) raiseError(errors::INPUT_PAST_END);
  return channel;
}

// A byte from the keyboard device: the key's code; a key without one gives 0.
std::uint8_t keyboardByte(ChannelTable& channels) {
  Console& console = channels.console();
  console.display().refresh();
  const Key key = console.keyboard().waitForKey();
  if (key.kind == Key::Kind::Break) throw BreakStop();
  return key.kind == Key::Kind::Character ? key.code : ZERO;
}

bool takeByte(ChannelTable& channels, Channel& channel, std::uint8_t& byte) {
  if (channel.isDisk()) return channel.takeByte(byte);
  byte = keyboardByte(channels);
  return true;
}

// What follows a CR on a disk: an LF goes with it, anything else stays for
// the next read.
void takeLineFeedAfterCr(Channel& channel) {
  std::uint8_t next = 0;
  if (channel.takeByte(next) && next != LF) channel.putBack();
}

void writeBytes(ChannelTable& channels, Channel& channel, std::string_view bytes) {
  if (!channel.isDisk()) {
    channels.console().printText(bytes);
    return;
  }
  // Byte by byte as writeByte does, a run at a time: a record is written
  // when a byte arrives for a full buffer.
  while (!bytes.empty()) {
    if (channel.validCount == static_cast<int>(RECORD_SIZE)) channel.writeRecord();
    const std::size_t room = RECORD_SIZE - static_cast<std::size_t>(channel.validCount);
    const std::size_t count = std::min(room, bytes.size());
    std::memcpy(channel.buffer.data() + channel.validCount, bytes.data(), count);
    channel.validCount += static_cast<int>(count);
    bytes.remove_prefix(count);
  }
}

Channel& writableChannel(ChannelTable& channels, int number) {
  Channel& channel = openChannel(channels, number);
  if (channel.mode != ChannelMode::Output) raiseError(errors::BAD_FILE_MODE);
  return channel;
}

}  // namespace

bool atEndOfFile(ChannelTable& channels, int number) {
  Channel& channel = openChannel(channels, number);
  if (!channel.isDisk()) raiseError(errors::ILLEGAL_FUNCTION_CALL);
  if (channel.mode != ChannelMode::Input) raiseError(errors::BAD_FILE_MODE);
  for (;;) {
    if (channel.exhausted()) return true;
    if (channel.unreadCount > 0) {
      return channel.buffer[RECORD_SIZE - static_cast<std::size_t>(channel.unreadCount)] ==
             EOF_MARK;
    }
    channel.readRecord();
  }
}

TextValue readLine(ChannelTable& channels, int number) {
  Channel& channel = readableChannel(channels, number);
  std::uint8_t byte = 0;
  if (!takeByte(channels, channel, byte)) raiseError(errors::INPUT_PAST_END);
  std::string line;
  bool afterLineFeed = false;
  for (;;) {
    if (afterLineFeed) {
      // After an LF every byte but a further LF or a zero is text, a CR too.
      afterLineFeed = byte == LF;
      if (byte != ZERO) line.push_back(static_cast<char>(byte));
    } else if (byte == CR) {
      if (channel.isDisk()) takeLineFeedAfterCr(channel);
      break;
    } else if (byte == LF) {
      line.push_back(static_cast<char>(byte));
      afterLineFeed = true;
    } else if (byte != ZERO) {
      line.push_back(static_cast<char>(byte));
    }
    if (line.size() == LINE_LIMIT) break;
    if (!takeByte(channels, channel, byte)) break;
  }
  return TextValue::adopt(channels.store(), std::move(line));
}

TextValue readBytes(ChannelTable& channels, int number, int count) {
  Channel& channel = readableChannel(channels, number);
  if (count < 0 || static_cast<std::size_t>(count) > TextValue::MAX_LENGTH) {
    raiseError(errors::ILLEGAL_FUNCTION_CALL);
  }
  std::string bytes(static_cast<std::size_t>(count), '\0');
  for (char& slot : bytes) {
    std::uint8_t byte = 0;
    takeByte(channels, channel, byte);
    slot = static_cast<char>(byte);
  }
  return TextValue::adopt(channels.store(), std::move(bytes));
}

void writeText(ChannelTable& channels, int number, std::string_view text) {
  writeBytes(channels, writableChannel(channels, number), text);
}

void writeLine(ChannelTable& channels, int number, std::string_view text) {
  Channel& channel = writableChannel(channels, number);
  writeBytes(channels, channel, text);
  writeBytes(channels, channel,
             channel.isDisk() ? std::string_view("\r\n") : std::string_view("\r"));
}

}  // namespace swapdoc
