// One damaged byte in the framing of a sequence of a WordStar 5 to 7
// document costs at most the bytes of that sequence: documents built as
// those releases write them, and every bit of every opening, length,
// trailer and closing byte of every sequence flipped in turn. The output
// differs from that of the sound document only by bytes, line ends among
// them, inserted in one place into the line that held the sequence; the
// conversion finds the one damaged sequence, where it begins; and the
// to-md reader reads the same text and the same damage from it, with no
// print code of a sequence's contents taken for one of the text.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "conversion/markdown/wordstar_reader.h"
#include "flow/command_line/conversion_run.h"
#include "support/markdown_conversion.h"
#include "support/memory_file.h"
#include "support/wordstar5to7_bytes.h"

namespace swapdoc {
namespace {

using testing::MemoryFile;
using testing::sequence;

struct BuiltDocument {
  std::string bytes;
  std::vector<std::size_t> sequences;  // where each begins
  std::vector<std::size_t> lines;      // the output line each lies in
};

// Any byte but 1Dh, as the binary settings of a font tag or a note hold them.
std::string settings(std::mt19937& random, std::size_t count) {
  std::string bytes;
  while (bytes.size() < count) {
    const auto byte = static_cast<char>(random() % 256);
    if (byte != '\x1d') bytes.push_back(byte);
  }
  return bytes;
}

std::string word(std::mt19937& random) {
  static const std::string letters[] = {"a", "e", "n", "s", "t", "\x82", "\xe1", "\x94", "W"};
  std::string text;
  const auto length = 1 + random() % 8;
  for (unsigned i = 0; i < length; ++i) text += letters[random() % std::size(letters)];
  return text;
}

// A header, then lines of words between which stand font tags (one or two
// together), footnotes holding lines and end marks, comments, and now and
// then a long note over many records.
BuiltDocument buildDocument(std::mt19937& random) {
  BuiltDocument built;
  built.bytes = sequence(0, "HPLJ2-25" + std::string(113, '\0'));
  const auto lines = 5 + random() % 20;
  for (std::size_t line = 0; line < lines; ++line) {
    const auto words = 1 + random() % 10;
    for (unsigned w = 0; w < words; ++w) {
      built.bytes += word(random);
      if (random() % 4 == 0) {
        const auto pieces = 1 + random() % 2;
        for (unsigned p = 0; p < pieces; ++p) {
          built.sequences.push_back(built.bytes.size());
          built.lines.push_back(line);
          switch (random() % 8) {
            case 0:
              built.bytes += sequence(3, "\x01\x00" + word(random) + "\r\n" + word(random) +
                                             "\x8d\n\x1a\x02" + word(random) + "\x1b");
              break;
            case 1:
              built.bytes += sequence(5, word(random) + "\x13 \x18" + word(random));
              break;
            case 2:
              built.bytes += sequence(7, std::string(1000 + random() % 3000, 'n') + "\x1a\r\n");
              break;
            default:
              built.bytes += sequence(9, settings(random, 4 + random() % 16));
          }
        }
      }
      built.bytes += w + 1 == words ? (random() % 2 == 0 ? "\r\n" : "\x8d\n") : " ";
    }
  }
  built.bytes += "\x1a";
  return built;
}

struct Converted {
  std::vector<std::string> lines;
  DamagedSequences damaged;
};

// What the to-md reader finds in a document outside its notes: the text,
// a line end as CR LF, the offset of each damaged sequence, and how many
// print codes.
class ReadText : public DocumentEvents {
 public:
  void characters(std::span<const std::uint8_t> codes) override {
    if (inNote_) return;
    for (const std::uint8_t code : codes) text.push_back(static_cast<char>(code));
  }
  void enhancement(Enhancement /*which*/) override { enhancements += inNote_ ? 0 : 1; }
  void softHyphen() override {}
  void lineEnd(LineEnd /*kind*/) override {
    if (!inNote_) text += "\r\n";
  }
  void noteStart(NoteKind /*kind*/) override { inNote_ = true; }
  void noteEnd() override { inNote_ = false; }
  void damagedSequence(std::uint64_t offset) override { damaged.push_back(offset); }
  void textEnd() override {}

  std::string text;
  std::vector<std::uint64_t> damaged;
  int enhancements = 0;

 private:
  bool inNote_ = false;
};

ReadText readForMarkdown(const std::string& document, std::size_t block) {
  ReadText read;
  WordStarReader reader(read);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(document.data());
  for (std::size_t at = 0; at < document.size(); at += block) {
    reader.feed(std::span(bytes + at, std::min(block, document.size() - at)));
  }
  reader.finish();
  return read;
}

// The lines of to-dos as the reader gives them: to-md leaves out DEL,
// which DOS text keeps.
std::string joinedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  std::erase(text, '\x7f');
  return text;
}

// The records written go to a text that outlives the file.
class RecordedFile : public MemoryFile {
 public:
  explicit RecordedFile(std::string& records) : records_(records) {}
  void write(std::span<const std::uint8_t> records) override {
    records_.append(records.begin(), records.end());
  }

 private:
  std::string& records_;
};

Converted convert(const std::string& document) {
  ConversionRun run;
  std::string written;
  ConversionChoice choice;
  choice.direction = Direction::ToDos;
  choice.options.replaceEnhancements = true;
  run.convert(choice, std::make_unique<MemoryFile>(document, 300),
              std::make_unique<RecordedFile>(written));
  Converted converted{{}, run.damagedSequences()};
  const std::string text = written.substr(0, written.find('\x1a'));
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find("\r\n", start);
    converted.lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return converted;
}

// Whether `changed` is `line` with some bytes inserted in one place.
bool isInsertion(const std::string& line, const std::string& changed) {
  if (changed.size() < line.size()) return false;
  std::size_t prefix = 0;
  while (prefix < line.size() && line[prefix] == changed[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < line.size() &&
         line[line.size() - 1 - suffix] == changed[changed.size() - 1 - suffix]) {
    ++suffix;
  }
  return prefix + suffix >= line.size();
}

TEST(WordStar5Damage, OneDamagedFramingByteCostsAtMostItsSequence) {
  std::mt19937 random(1990);
  int flips = 0;
  for (int n = 0; n < 6; ++n) {
    const BuiltDocument built = buildDocument(random);
    const Converted sound = convert(built.bytes);
    ASSERT_EQ(sound.damaged.count, 0u);
    for (std::size_t s = 0; s < built.sequences.size(); ++s) {
      const std::size_t at = built.sequences[s];
      const std::size_t length = static_cast<std::uint8_t>(built.bytes[at + 1]) |
                                 static_cast<std::uint8_t>(built.bytes[at + 2]) << 8;
      // The opening 1Dh, the two length bytes, the two of the trailer and
      // the closing 1Dh.
      for (const std::size_t framing :
           {at, at + 1, at + 2, at + length, at + length + 1, at + length + 2}) {
        for (int bit = 0; bit < 8; ++bit) {
          std::string damaged = built.bytes;
          damaged[framing] = static_cast<char>(damaged[framing] ^ (1 << bit));
          const Converted result = convert(damaged);
          ++flips;
          const std::string where = "document " + std::to_string(n) + ", sequence at " +
                                    std::to_string(at) + ", byte " + std::to_string(framing) +
                                    ", bit " + std::to_string(bit);
          EXPECT_EQ(result.damaged.count, 1u) << where;
          EXPECT_EQ(result.damaged.first, at) << where;
          // The lines before and after the sequence's own are the same; in
          // between, its line with the bytes of the sequence.
          const std::size_t held = built.lines[s];
          ASSERT_GE(result.lines.size(), sound.lines.size()) << where;
          const std::size_t added = result.lines.size() - sound.lines.size();
          for (std::size_t line = 0; line < sound.lines.size(); ++line) {
            if (line == held) continue;
            EXPECT_EQ(result.lines[line < held ? line : line + added], sound.lines[line]) << where;
          }
          std::string joined = result.lines[held];
          for (std::size_t line = held + 1; line <= held + added; ++line) {
            joined += "\r\n" + result.lines[line];
          }
          EXPECT_TRUE(isInsertion(sound.lines[held], joined))
              << where << ": " << sound.lines[held] << " / " << joined;
          const ReadText read = readForMarkdown(damaged, 700 + 300 * bit);
          EXPECT_EQ(read.damaged, std::vector<std::uint64_t>{at}) << where;
          EXPECT_EQ(read.enhancements, 0) << where;
          EXPECT_EQ(read.text, joinedLines(result.lines)) << where;
        }
      }
    }
  }
  EXPECT_GT(flips, 1000);
}

// In Markdown, what is left of a sequence whose 1Dh was damaged is text:
// its print codes switch no emphasis, its end mark ends nothing, whatever
// the blocks the document comes in.
TEST(WordStar5Damage, ADamagedOpeningGivesItsTextAndNoMarkupInMarkdown) {
  std::string note = sequence(3, std::string("\x01\x00\x02\x18Written\x1a", 12));
  note[0] = '\x1c';
  const std::string document =
      testing::wordStar5Document("a" + note + " b\r\n\r\nNext paragraph.\r\n");
  for (const std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
    EXPECT_EQ(testing::markdownOf(document, {}, block), "aWritten b\n\nNext paragraph.\n")
        << "in blocks of " << block;
  }
}

}  // namespace
}  // namespace swapdoc
