#include "conversion/line_finisher.h"

#include <array>
#include <cstring>
#include <string_view>

#include "conversion/later_dot_commands.h"
#include "services/errors/run_error.h"
#include "services/files/channel_io.h"
#include "services/text/ascii.h"
#include "services/text/byte_values.h"

namespace swapdoc {

namespace {

constexpr char HYPHEN = '-';
constexpr char PERIOD = static_cast<char>(DOT);

// A byte of the line folded to lower case, or nothing where the line has
// no such byte.
TextValue foldedByte(const TextValue& line, int position) {
  TextValue byte = line.mid(position, 1);
  if (!byte.empty() && isUpperCase(static_cast<char>(byte.firstCode()))) {
    byte = TextValue::fromCode(line.store(), lowerCase(byte.firstCode()));
  }
  return byte;
}

}  // namespace

// Taking out the first soft hyphen again and again, while it has two bytes
// after it, takes out exactly those that had two bytes after them at first:
// nothing after one moves before it is looked at.
std::size_t finishSoftHyphens(std::uint8_t* line, std::size_t length) {
  if (length == 0) return 0;
  const auto nextSoftHyphen = [&](std::size_t from) {
    const void* found = std::memchr(line + from, SOFT_HYPHEN, length - from);
    return found == nullptr
               ? length
               : static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - line);
  };
  std::size_t hyphen = nextSoftHyphen(0);
  if (hyphen == length) return length;
  // The stretches between the soft hyphens that go move up over them.
  std::size_t kept = hyphen;
  while (hyphen < length && length - hyphen > 2) {
    const std::size_t from = hyphen + 1;
    hyphen = nextSoftHyphen(from);
    std::memmove(line + kept, line + from, hyphen - from);
    kept += hyphen - from;
  }
  std::memmove(line + kept, line + hyphen, length - hyphen);
  const std::size_t finished = kept + (length - hyphen);
  if (line[finished - 1] == SOFT_HYPHEN) line[finished - 1] = HYPHEN;
  return finished;
}

void LineFinisher::finishLine(TextValue& currentLine) {
  atLine(2175, [&] { removeSoftHyphens(currentLine); });
  atLine(2180, [&] {
    if (currentLine.rightEquals(1, constants_.softHyphenText.bytes())) {
      currentLine.overwrite(static_cast<int>(currentLine.length()), std::string_view(&HYPHEN, 1),
                            1);
    }
  });
  const bool dotLine = atLine(2190, [&] {
    return currentLine.leftEquals(1, std::string_view(&PERIOD, 1)) && options_.stripDotCommands;
  });
  if (dotLine && isListedDotLine(currentLine)) return;
  write(currentLine);
}

// Every soft hyphen with at least two bytes after it goes, from the front;
// the first one in the last two positions stops the removal. Each removal
// builds the shorter line from its two pieces while the line still exists:
// the store must hold the line about three times over.
void LineFinisher::removeSoftHyphens(TextValue& currentLine) {
  for (;;) {
    const std::size_t p = currentLine.find(constants_.softHyphenText.bytes());
    if (p == 0 || p + 1 >= currentLine.length()) return;
    currentLine.removeAt(p);
  }
}

bool LineFinisher::isListedDotLine(const TextValue& currentLine) const {
  const TextValue second = atLine(2200, [&] { return foldedByte(currentLine, 2); });
  const TextValue third = atLine(2205, [&] { return foldedByte(currentLine, 3); });
  return atLine(2210, [&] {
    bool match = false;
    const TextValue pair = second + third;
    for (int entry = 1; entry <= tables_.dotCommandCount; ++entry) {
      if (pair == tables_.dotCommandTable[static_cast<std::size_t>(entry - 1)]) match = true;
    }
    return match || (format_ == DocumentFormat::WordStar5To7 && isLaterDotCommand(pair.bytes()));
  });
}

bool LineFinisher::isListedDotLine(std::span<const std::uint8_t> line) const {
  if (line.empty() || line[0] != DOT) return false;
  std::array<char, 2> folded{};
  std::size_t length = 0;
  for (std::size_t at = 1; at < 3 && at < line.size(); ++at) {
    folded[length++] = lowerCase(static_cast<char>(line[at]));
  }
  const std::string_view pair(folded.data(), length);
  for (int entry = 1; entry <= tables_.dotCommandCount; ++entry) {
    if (tables_.dotCommandTable[static_cast<std::size_t>(entry - 1)].bytes() == pair) return true;
  }
  return format_ == DocumentFormat::WordStar5To7 && isLaterDotCommand(pair);
}

void LineFinisher::write(const TextValue& currentLine) {
  writeFinished(currentLine.bytes());
}

void LineFinisher::writeFinished(std::string_view line) {
  atLine(2195, [&] {
    writeLine(channels_, OUTPUT_CHANNEL, line);
    console_.printText(constants_.progressMarkText.bytes());
  });
}

}  // namespace swapdoc
