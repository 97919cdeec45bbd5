#include "support/conversion_agreement.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <memory>

#include "conversion/dos_to_wordstar.h"
#include "conversion/wordstar_to_dos.h"
#include "flow/command_line/unseen_host.h"
#include "flow/machine.h"
#include "flow/program_state.h"
#include "host/linux_file.h"
#include "host/linux_text_files.h"
#include "services/errors/run_error.h"
#include "support/chunked_file.h"
#include "support/memory_disk_calls.h"
#include "support/wordstar5to7_bytes.h"

namespace swapdoc::testing {

namespace {

// Every row the screen leaves, as the plain display writes them out.
struct RowRecorder : ScreenObserver {
  std::string rows;
  void rowLeft(const ScreenModel& screen, int row) override {
    rows += screen.rowCodes(row);
    rows += '\n';
  }
  void aboutToClear(const ScreenModel&) override { rows += "<clear>\n"; }
};

void noteError(std::string& errors, const RunError& error, const char* where = nullptr) {
  errors += std::to_string(error.number()) + "@" +
            (where != nullptr ? std::string(where)
             : error.line()   ? std::to_string(*error.line())
                              : std::string("-")) +
            " ";
}

// The output file as the program must behave as if it wrote it: every
// record written through as it is given, a full disk (or the size limit)
// closing it with the whole records that fitted. No buffer, no room asked
// for: the reference of the host's own file.
class RecordByRecordFile : public HostFile {
 public:
  explicit RecordByRecordFile(MemoryDiskCalls& calls) : calls_(calls) {}
  std::size_t read(std::span<std::uint8_t>) override { return 0; }
  void write(std::span<const std::uint8_t> records) override {
    while (!records.empty() && !full_) {
      const std::span<const std::uint8_t> record =
          records.first(std::min(records.size(), RECORD_SIZE));
      records = records.subspan(record.size());
      if (calls_.data.size() + record.size() > calls_.limit ||
          calls_.write(0, record.data(), record.size()) < static_cast<ssize_t>(record.size())) {
        full_ = true;
        calls_.data.resize(calls_.data.size() / RECORD_SIZE * RECORD_SIZE);
        raiseError(errors::DISK_FULL);
      }
    }
  }
  void close() override {}
  FileIdentity identity() const override { return {}; }

 private:
  MemoryDiskCalls& calls_;
  bool full_ = false;
};

// The document in a file of the host's own, read as the program reads one.
std::unique_ptr<HostFile> programInput(const std::string& document) {
  const int fd = ::memfd_create("in", MFD_CLOEXEC);
  if (!document.empty() &&
      ::write(fd, document.data(), document.size()) != static_cast<ssize_t>(document.size())) {
    return nullptr;
  }
  ::lseek(fd, 0, SEEK_SET);
  return std::make_unique<host::LinuxFile>(fd, host::LinuxFile::Use::Reading, FileIdentity{3, 5},
                                           nullptr);
}

// One conversion as the dialogue runs it once its files are open: the
// converter, then every channel closed, each failure noted as the end of
// the run would report it.
class Run {
 public:
  Run(const ConversionCase& c, ConversionPace pace)
      : case_(c),
        machine_(HostFacilities{host_, host_, host_, host_, host_, 80, c.storeCapacity}),
        state_(machine_.store, pace),
        context_{machine_.console, machine_.answers, machine_.channels, state_.conversion,
                 state_.answer},
        toWordStar_(context_),
        toDos_(context_) {
    machine_.screen.setObserver(&recorder_);
  }

  ConversionSeen seen() {
    ConversionSeen seen;
    try {
      setUpProgramState(state_, machine_.store);
      convert(case_.toWordStar, case_.document, seen);
      if (case_.then) convert(!case_.toWordStar, *case_.then, seen);
    } catch (const RunError& error) {
      noteError(seen.errors, error);
    }
    seen.screen = recorder_.rows;
    for (int row = 1; row <= ScreenModel::ROW_COUNT; ++row) {
      seen.screen += machine_.screen.rowCodes(row) + "|";
    }
    seen.screen += std::to_string(machine_.screen.cursorRow()) + "," +
                   std::to_string(machine_.screen.cursorColumn());
    seen.storeUsed = machine_.store.used();
    return seen;
  }

 private:
  void convert(bool toWordStar, const std::string& document, ConversionSeen& seen) {
    MemoryDiskCalls calls;
    calls.room = case_.room;
    calls.canReserve = case_.canReserve;
    if (case_.sizeLimit) calls.limit = *case_.sizeLimit;
    ChannelTable& channels = machine_.channels;
    try {
      // Statement by statement on the reference files; at once on the
      // program's own, its input too where it is read from a file whole.
      const bool reference = state_.conversion.pace == ConversionPace::StatementByStatement;
      const bool wholeReads = case_.chunks.size() == 1 && case_.chunks[0] == 1u << 16;
      std::unique_ptr<HostFile> input = !reference && wholeReads
                                            ? programInput(document)
                                            : std::make_unique<ChunkedFile>(document, case_.chunks);
      std::unique_ptr<HostFile> output;
      if (reference) {
        output = std::make_unique<RecordByRecordFile>(calls);
      } else {
        output = std::make_unique<host::LinuxFile>(::memfd_create("out", MFD_CLOEXEC),
                                                   host::LinuxFile::Use::Writing, FileIdentity{},
                                                   nullptr, calls, case_.bufferSize);
      }
      // --unix: the Linux text side as the command line sets it up.
      if (case_.linuxText && toWordStar) {
        input = std::make_unique<host::DosTwinReader>(std::move(input));
      } else if (case_.linuxText) {
        output = std::make_unique<host::LinuxTextWriter>(std::move(output));
      }
      channels.openForInput(INPUT_CHANNEL, std::move(input));
      channels.openForOutput(OUTPUT_CHANNEL, std::move(output));
      if (toWordStar) {
        toWordStar_.convertOpenFiles();
      } else {
        state_.conversion.options = case_.options;
        toDos_.convertOpenFiles();
      }
    } catch (const RunError& error) {
      noteError(seen.errors, error);
    }
    for (;;) {
      try {
        channels.closeAll();
        break;
      } catch (const RunError& error) {
        noteError(seen.errors, error, "close");
      }
    }
    seen.outputs.push_back(std::move(calls.data));
  }

  const ConversionCase& case_;
  UnseenHost host_;
  Machine machine_;
  ProgramState state_;
  ConversionContext context_;
  DosToWordStar toWordStar_;
  WordStarToDos toDos_;
  RowRecorder recorder_;
};

char letter(Random& random) {
  return static_cast<char>('a' + random.below(26));
}

// A line's length: mostly short, often about the 255 bytes of a line read,
// now and then about what the store can hold.
std::size_t lineLength(Random& random, std::size_t storeLimit) {
  const std::size_t pick = random.below(100);
  if (pick < 12) return 0;
  if (pick < 30) return random.between(1, 4);
  if (pick < 70) return random.between(5, 90);
  if (pick < 88) return random.between(248, 262);
  if (pick < 96) return random.between(263, 700);
  return storeLimit;
}

// About where the store runs out for a line: its capacity a half and a
// third over, on either side by a little. For the full store, lines of
// 29,990 to 30,010 bytes, and about the longest that fits (30,250).
std::size_t storeLimitLength(Random& random, std::size_t capacity) {
  if (capacity == TextStore::FULL_CAPACITY) {
    return random.chance(50) ? random.between(29990, 30010) : random.between(30240, 30260);
  }
  const std::size_t around = random.chance(50) ? capacity / 2 : capacity / 3;
  return around + random.below(40) - std::min<std::size_t>(around, 20);
}

std::string dosDocument(Random& random, std::size_t size, std::size_t capacity, bool longLines) {
  std::string text;
  while (text.size() < size) {
    std::string line;
    const std::size_t pick = random.below(100);
    if (pick < 10)
      line = "  ";
    else if (pick < 15)
      line = "\t";
    else if (pick < 18)
      line = " ";
    const std::size_t length = std::max(
        line.size(), lineLength(random, longLines ? storeLimitLength(random, capacity) : 300));
    while (line.size() < length) {
      const std::size_t kind = random.below(200);
      if (kind == 0)
        line.push_back('\0');
      else if (kind == 1)
        line.push_back('\n');
      else if (kind == 2)
        line += "\n\n\r";
      else if (kind == 3)
        line.push_back('\x1a');
      else if (kind < 8)
        line.push_back(static_cast<char>(0x80 + random.below(128)));
      else if (kind < 30)
        line.push_back(' ');
      else
        line.push_back(letter(random));
    }
    text += line;
    const std::size_t end = random.below(100);
    if (end < 84)
      text += "\r\n";
    else if (end < 92)
      text += "\r";
    else if (end < 96)
      text += "\n";
    else if (end < 98)
      text += "\r\r\n";
  }
  return text;
}

const char* const PRINT_CODES = "\x02\x13\x14\x16";

char wordStarByte(Random& random) {
  const std::size_t kind = random.below(100);
  if (kind < 52) return letter(random);
  if (kind < 62) return static_cast<char>(letter(random) | 0x80);
  if (kind < 70) return random.chance(80) ? ' ' : '\xa0';
  if (kind < 76) return '\x1f';
  if (kind < 77) return '\x9f';
  if (kind < 84)
    return static_cast<char>(PRINT_CODES[random.below(4)] | (random.chance(25) ? 0x80 : 0));
  if (kind < 88) {
    const char others[] = {'\0',   '\t',   '\n',   '\x1b', '\x1e',
                           '\x8a', '\x1d', '\x1a', '\x9a', '\x05'};
    return others[random.below(sizeof others)];
  }
  if (kind < 90) return static_cast<char>(0x80 + random.below(32));
  return static_cast<char>(0x20 + random.below(0x60));
}

std::string wordStarDocument(Random& random, std::size_t size, std::size_t capacity,
                             bool longLines) {
  std::string text;
  const char* const dots[] = {".pa", ".he", ".PA", ".Cp", ".xx", "..", ".", ".lm"};
  while (text.size() < size) {
    std::string line;
    if (random.chance(6)) line = dots[random.below(8)];
    const std::size_t length = std::max(
        line.size(), lineLength(random, longLines ? storeLimitLength(random, capacity) : 300));
    while (line.size() < length) line.push_back(wordStarByte(random));
    // Soft hyphens where finishing looks: the last two places.
    const std::size_t tail = random.below(100);
    if (tail < 8)
      line += '\x1f';
    else if (tail < 12)
      line += std::string("\x1f") + letter(random);
    else if (tail < 14)
      line += "\x1f\x1f";
    text += line;
    const std::size_t end = random.below(100);
    if (end < 50)
      text += "\r\n";
    else if (end < 80)
      text += "\x8d\n";
    else if (end < 86)
      text += "\x8d\x8a";
    else if (end < 92)
      text += random.chance(50) ? "\r" : "\x8d";
    else if (end < 95)
      text += "\r\r\n";
  }
  return text;
}

// A piece of the text of a WordStar 5 to 7 document: whole sequences (font
// tags, notes holding line ends, end marks and print codes, long ones over
// many records), extended characters with and without their trailer, a
// stray 1Dh, and sequences with one framing byte damaged, their opening
// among them.
std::string wordStar5Piece(Random& random) {
  const std::size_t kind = random.below(100);
  if (kind < 30) return sequence(1, std::string(1 + random.below(8), 'f'));
  if (kind < 40) {
    return sequence(3, std::string("\x01\x00", 2) + "note\r\n\x1a\x02x\x8d\n" +
                           std::string(random.below(40), 'n'));
  }
  if (kind < 45) return sequence(5, std::string(random.between(100, 3000), 'a') + "\x1a");
  if (kind < 60) {
    const char codes[] = {'\x82', 'a', '\x05', '\x1a', '\x1f', '\x7f', '\xa0', '\x8d'};
    return std::string("\x1b") + codes[random.below(sizeof codes)] +
           (random.chance(85) ? "\x1c" : "");
  }
  if (kind < 65) return "\x1d";
  std::string damaged = sequence(
      3, std::string("\x01\x00", 2) + "bro\x1aken\x02" + std::string(random.below(300), 'd'));
  const std::size_t length = damaged.size() - 3;
  const std::size_t framing[] = {0, 1, 2, length, length + 1, length + 2};
  damaged[framing[random.below(6)]] ^= static_cast<char>(1 << random.below(8));
  return damaged;
}

// A document of WordStar 5 to 7: its header, then lines of bytes among
// which stand the pieces above.
std::string wordStar5Document(Random& random, std::size_t size, std::size_t capacity,
                              bool longLines) {
  std::string text = documentHeader("HPLJ2-25");
  const char* const dots[] = {".pa", ".lm 5", ".PA", ".h1", ".xx", "..", "."};
  while (text.size() < size) {
    std::string line;
    if (random.chance(6)) line = dots[random.below(7)];
    const std::size_t length = std::max(
        line.size(), lineLength(random, longLines ? storeLimitLength(random, capacity) : 300));
    while (line.size() < length) {
      if (random.chance(4)) {
        line += wordStar5Piece(random);
      } else {
        const char byte = wordStarByte(random);
        line.push_back(byte == '\x1d' || byte == '\x1a' ? 'z' : byte);
      }
    }
    if (random.chance(8)) line += '\x1f';
    text += line;
    const std::size_t end = random.below(100);
    text += end < 50 ? "\r\n" : end < 80 ? "\x8d\n" : end < 86 ? "\x8d\x8a" : end < 92 ? "\r" : "";
  }
  return text;
}

// Print codes and line ends on either side of record boundaries, and one
// end mark at any offset of a record.
void markRecords(Random& random, std::string& text, bool wordStar) {
  if (wordStar && random.chance(30)) {
    for (std::size_t at = 127; at + 1 < text.size(); at += 128) {
      if (random.chance(50)) text[at + random.below(2)] = PRINT_CODES[random.below(4)];
      if (random.chance(20)) text[at] = '\r';
    }
  }
  if (random.chance(20) && !text.empty()) {
    const std::size_t at = random.below((text.size() + 127) / 128) * 128 + random.below(128);
    if (at < text.size()) text[at] = '\x1a';
  }
  if (random.chance(10) && !text.empty()) text[random.below(text.size())] = '\x1a';
}

}  // namespace

ConversionSeen convertCase(const ConversionCase& c, ConversionPace pace) {
  return Run(c, pace).seen();
}

ConversionCase caseOfBytes(const std::uint8_t* data, std::size_t size) {
  ConversionCase c;
  std::uint64_t seed = 0;
  const std::size_t head = std::min<std::size_t>(size, 8);
  for (std::size_t i = 0; i < head; ++i) seed = seed << 8 | data[i];
  Random random(seed);
  c.toWordStar = (seed & 1) != 0;
  c.options.stripDotCommands = (seed & 2) != 0;
  c.options.replaceEnhancements = (seed & 4) != 0;
  c.storeCapacity = (seed & 8) != 0 ? TextStore::FULL_CAPACITY : random.between(700, 4000);
  c.document.assign(reinterpret_cast<const char*>(data + head), size - head);
  for (int i = 0; i < 4; ++i) c.chunks.push_back(random.between(1, 300));
  c.bufferSize = 128 * random.between(1, 16);
  if (random.chance(40)) c.room = random.below(c.document.size() + 256);
  c.canReserve = !random.chance(15);
  return c;
}

ConversionCase generatedCase(std::uint64_t index) {
  Random random(index);
  ConversionCase c;
  c.toWordStar = random.chance(50);
  c.storeCapacity = random.chance(55) ? TextStore::FULL_CAPACITY : random.between(700, 4000);
  // Lines about the store's limit are slow by the statements: few of them
  // with the full store.
  const bool longLines =
      c.storeCapacity != TextStore::FULL_CAPACITY ? random.chance(40) : random.chance(1);
  const std::size_t pick = random.below(100);
  const std::size_t size = pick < 60   ? random.between(1, 700)
                           : pick < 95 ? random.between(700, 4000)
                                       : random.between(4000, 20000);
  const bool release5 = !c.toWordStar && random.chance(40);
  c.document = c.toWordStar ? dosDocument(random, size, c.storeCapacity, longLines)
               : release5   ? wordStar5Document(random, size, c.storeCapacity, longLines)
                            : wordStarDocument(random, size, c.storeCapacity, longLines);
  markRecords(random, c.document, !c.toWordStar);
  c.options.stripDotCommands = random.chance(50);
  c.options.replaceEnhancements = random.chance(50);
  const std::size_t reads = random.below(100);
  if (reads < 40) {
    c.chunks = {1 << 16};
  } else if (reads < 75) {
    for (int i = 0; i < 6; ++i) c.chunks.push_back(random.between(1, 300));
  } else {
    for (int i = 0; i < 4; ++i)
      c.chunks.push_back(128 * random.between(1, 8) + random.below(3) - 1);
  }
  c.bufferSize = random.chance(50) ? 1 << 16 : 128 * random.between(1, 16);
  if (random.chance(40)) {
    // Room for a few records of what it writes, or a few bytes more.
    const std::size_t records = random.below(c.document.size() / 128 + 3);
    c.room = records * 128 + (random.chance(30) ? random.between(1, 127) : 0);
  }
  c.canReserve = !random.chance(15);
  if (random.chance(5)) c.sizeLimit = random.below(c.document.size() + 256);
  // A Linux text file on the DOS side, on a disk with room, its lines
  // ending in LF alone now and then when it is read.
  if (random.chance(20)) {
    c.linuxText = true;
    c.room.reset();
    c.sizeLimit.reset();
    if (c.toWordStar && random.chance(50)) {
      std::string text;
      for (std::size_t at = 0; at < c.document.size(); ++at) {
        if (c.document.compare(at, 2, "\r\n") != 0) text.push_back(c.document[at]);
      }
      c.document = text;
    }
  }
  if (random.chance(10)) {
    c.then = c.toWordStar ? wordStarDocument(random, random.between(1, 600), c.storeCapacity, false)
                          : dosDocument(random, random.between(1, 600), c.storeCapacity, false);
  }
  return c;
}

}  // namespace swapdoc::testing
