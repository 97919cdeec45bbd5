#include "services/files/channel_io.h"

#include <exception>
#include <string>

#include "services/errors/run_error.h"
#include "services/text/byte_values.h"

namespace swapdoc {

namespace {

constexpr std::uint8_t ZERO = 0;

// The bytes that reading a line must look at one by one: zero, LF and CR
// (the end mark ends every scan of text).
constexpr StopBytes LINE_STOPS = StopBytes::of(0xFF, 1, {LF, CR});
constexpr StopBytes ALL_BUT_LINE_FEED = StopBytes::allBut({LF});

Channel& openChannel(ChannelTable& channels, int number) {
  Channel* channel = channels.findDiscardingDead(number);
  if (channel == nullptr) raiseError(errors::BAD_FILE_NUMBER);
  return *channel;
}

Channel& readableChannel(ChannelTable& channels, int number) {
  Channel& channel = openChannel(channels, number);
  if (channel.mode != ChannelMode::Input) raiseError(errors::INPUT_PAST_END);
  return channel;
}

Channel& writableChannel(ChannelTable& channels, int number) {
  Channel& channel = openChannel(channels, number);
  if (channel.mode != ChannelMode::Output) raiseError(errors::BAD_FILE_MODE);
  return channel;
}

// Where the bytes of a line come from: the text of a disk channel, or the
// keyboard device, whose keys give their codes (0 for a key without one).
class LineSource {
 public:
  LineSource(ChannelTable& channels, Channel& channel) : channels_(channels), channel_(channel) {}

  // Whether a line can be read: text is left on a disk; a key always comes.
  // At the end the end mark is taken, for good.
  bool textLeft() {
    if (!channel_.isDisk() || !channel_.atTextEnd()) return true;
    std::uint8_t endMark = 0;
    channel_.takeByte(endMark);
    return false;
  }
  bool take(std::uint8_t& byte) {
    if (channel_.isDisk()) return channel_.takeByte(byte);
    byte = channels_.devices().readKeyCode();
    return true;
  }
  // Bytes that no rule but the line's length applies to, as many as are at
  // hand, at most `most`; the keyboard gives them one by one.
  std::string_view plainRun(std::size_t most) {
    if (!channel_.isDisk()) return {};
    const std::span<const std::uint8_t> run = channel_.scanText(LINE_STOPS, most).bytes;
    return {reinterpret_cast<const char*>(run.data()), run.size()};
  }
  // What follows a CR on a disk: an LF goes with it, anything else stays for
  // the next read. On the keyboard nothing more is taken.
  void afterCr() {
    if (channel_.isDisk()) channel_.scanText(ALL_BUT_LINE_FEED, 1);
  }

 private:
  ChannelTable& channels_;
  Channel& channel_;
};

// The line rule. A CR ends the line; an LF is kept and every byte after it
// is text up to the first that is no LF, a CR too; zero bytes are dropped;
// the line ends at LINE_LIMIT bytes or where the text ends.
void readLineFrom(LineSource& source, TextValue& into) {
  if (!source.textLeft()) raiseError(errors::INPUT_PAST_END);
  into.rebuild([&](std::string& line) {
    bool afterLineFeed = false;
    for (;;) {
      if (!afterLineFeed) {
        line.append(source.plainRun(LINE_LIMIT - line.size()));
        if (line.size() == LINE_LIMIT) return;
      }
      std::uint8_t byte = 0;
      if (!source.take(byte)) return;
      if (afterLineFeed) {
        afterLineFeed = byte == LF;
        if (byte != ZERO) line.push_back(static_cast<char>(byte));
      } else if (byte == CR) {
        source.afterCr();
        return;
      } else if (byte == LF) {
        line.push_back(static_cast<char>(byte));
        afterLineFeed = true;
      } else if (byte != ZERO) {
        line.push_back(static_cast<char>(byte));
      }
      if (line.size() == LINE_LIMIT) return;
    }
  });
}

// The commonest line, taken at once where nothing can differ from the
// rule: one that ends at a CR among the bytes at hand on an input disk
// channel, with no byte before it that the rule looks at, and with the byte
// after the CR at hand too. Its bytes, valid until the file is next read
// (which no take of a line at hand does), with the CR and an LF after it
// taken; nothing taken otherwise, nor anything read from the file.
std::optional<std::string_view> takePlainLine(Channel& channel) {
  if (!channel.isDisk() || channel.mode != ChannelMode::Input) return std::nullopt;
  const std::optional<std::span<const std::uint8_t>> line =
      channel.takeBeforeCr(LINE_STOPS, LINE_LIMIT, 0xFF, [](auto) { return true; });
  if (!line) return std::nullopt;
  channel.takeIfNext(LF);
  return std::string_view(reinterpret_cast<const char*>(line->data()), line->size());
}

// The commonest line at once: one that ends at a CR among the bytes at
// hand, with no byte before it that the rule looks at, and with the byte
// after it at hand too, read into a store that has room for any line. It
// is what the rule makes of it, taken as the rule takes it.
bool readPlainLine(Channel& channel, TextStore& store, TextValue& into) {
  if (store.capacity() - store.used() < TextStore::chargeFor(LINE_LIMIT)) return false;
  const std::optional<std::string_view> line = takePlainLine(channel);
  if (!line) return false;
  into.assign(*line);
  return true;
}

}  // namespace

void readLine(ChannelTable& channels, int number, TextValue& into) {
  Channel& channel = readableChannel(channels, number);
  if (readPlainLine(channel, channels.store(), into)) return;
  LineSource source(channels, channel);
  readLineFrom(source, into);
}

TextValue readLine(ChannelTable& channels, int number) {
  TextValue line(channels.store());
  readLine(channels, number, line);
  return line;
}

void readBytes(ChannelTable& channels, int number, int count, TextValue& into) {
  Channel& channel = readableChannel(channels, number);
  if (count < 0 || static_cast<std::size_t>(count) > TextValue::MAX_LENGTH) {
    raiseError(errors::ILLEGAL_FUNCTION_CALL);
  }
  LineSource source(channels, channel);
  into.rebuild([&](std::string& bytes) {
    for (int i = 0; i < count; ++i) {
      std::uint8_t byte = 0;
      source.take(byte);
      bytes.push_back(static_cast<char>(byte));
    }
  });
}

TextValue readBytes(ChannelTable& channels, int number, int count) {
  TextValue bytes(channels.store());
  readBytes(channels, number, count, bytes);
  return bytes;
}

// A channel the end tests and scans may ask: an input disk channel.
Channel& channel_access::testableOrRaise(ChannelTable& channels, int number) {
  Channel& channel = openChannel(channels, number);
  if (!channel.isDisk()) raiseError(errors::ILLEGAL_FUNCTION_CALL);
  if (channel.mode != ChannelMode::Input) raiseError(errors::BAD_FILE_MODE);
  return channel;
}

bool takeDataIf(ChannelTable& channels, int number, std::size_t count,
                bool (*accept)(std::span<const std::uint8_t>)) {
  return channel_access::testable(channels, number).takeDataIf(count, accept);
}

void channel_access::writePieces(ChannelTable& channels, int number,
                                 std::initializer_list<std::string_view> pieces, bool asLine) {
  Channel& channel = writableChannel(channels, number);
  const std::string_view lineEnd = !asLine ? "" : channel.isDisk() ? "\r\n" : "\r";
  if (!channel.isDisk()) {
    // On the screen the text rule sees the whole text.
    std::string joined;
    for (const std::string_view piece : pieces) joined += piece;
    channels.devices().printText(joined);
    if (!lineEnd.empty()) channels.devices().printText("\r");
    return;
  }
  std::exception_ptr stop;
  for (const std::string_view piece : pieces) channel.writeBytes(piece, stop);
  channel.writeBytes(lineEnd, stop);
  if (stop) std::rethrow_exception(stop);
}

}  // namespace swapdoc
