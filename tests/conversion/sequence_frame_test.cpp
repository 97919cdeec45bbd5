// The judgement of what a 1Dh, or a byte that may be a damaged one, begins
// in a WordStar 5 to 7 document, at the bounds of each rule: the shortest
// and longest lengths, the sixteen closes tried after a damaged length, the
// end of the file, and a close that opens a whole sequence of its own; and
// the search for damaged openings ahead of a reading, held to the rule at
// every byte of random documents.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "conversion/sequence_frame.h"
#include "support/wordstar5to7_bytes.h"

namespace swapdoc {
namespace {

using testing::lengthBytes;
using testing::sequence;
using Kind = SequenceFrame::Kind;

// The bytes of `text` from `from` on as a look.
SequenceLook lookInto(const std::string& text, std::size_t from = 0) {
  return [&text, from](std::size_t offset, std::span<std::uint8_t> into) -> std::size_t {
    if (from + offset >= text.size()) return 0;
    const std::size_t count = std::min(into.size(), text.size() - from - offset);
    std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(from + offset), count, into.begin());
    return count;
  };
}

// A sequence of `length` (the bytes after its two length bytes), its
// contents filler.
std::string sequenceOfLength(std::size_t length, char filler = 'n') {
  return "\x1d" + lengthBytes(length) + std::string(length - 3, filler) + lengthBytes(length) +
         "\x1d";
}

struct Judged {
  const char* name;
  std::string bytes;  // from the 1Dh judged on
  Kind kind;
  std::uint32_t rest;  // the bytes after the 1Dh it takes
};

TEST(SequenceFrame, AOneDhIsJudgedByItsFramingBytes) {
  const std::string longest = sequenceOfLength(0xFFFF);
  std::string pastLongest = longest;
  pastLongest.replace(1, 2, lengthBytes(0));  // the trailer says 65535, the length 0
  // Sixteen 1Dh bytes that close nothing, then the one that closes it.
  std::string sixteenTried = "\x1d" + lengthBytes(0);
  for (int i = 0; i < 15; ++i) sixteenTried += "ab\x1d";
  sixteenTried += lengthBytes(sixteenTried.size()) + "\x1d";
  std::string seventeenth = "\x1d" + lengthBytes(0);
  for (int i = 0; i < 16; ++i) seventeenth += "ab\x1d";
  seventeenth += lengthBytes(seventeenth.size()) + "\x1d";
  const Judged cases[] = {
      {"the shortest whole", "\x1d" + lengthBytes(3) + lengthBytes(3) + "\x1d", Kind::Whole, 5},
      {"a length of 2 frames nothing", "\x1d" + lengthBytes(2) + lengthBytes(2) + "\x1d",
       Kind::Stray, 0},
      {"the longest whole", longest, Kind::Whole, 0xFFFF + 2},
      {"the longest found by its trailer", pastLongest, Kind::Damaged, 0xFFFF + 2},
      {"the sixteenth 1Dh after a damaged length is tried", sixteenTried, Kind::Damaged,
       static_cast<std::uint32_t>(sixteenTried.size() - 1)},
      {"the seventeenth is not", seventeenth, Kind::Stray, 0},
      {"a damaged trailer, by the length", "\x1d" + lengthBytes(5) + "xy" + lengthBytes(9) + "\x1d",
       Kind::Damaged, 7},
      {"a damaged closing byte, by the length twice",
       "\x1d" + lengthBytes(5) + "xy" + lengthBytes(5) + "z", Kind::Damaged, 7},
      {"a length that reaches a whole sequence's opening",
       "\x1d" + lengthBytes(5) + "xyzw" + sequence(1, "f"), Kind::Stray, 0},
      {"cut off after its length", "\x1d" + lengthBytes(9) + "xy", Kind::Stray, 0},
      {"cut off before its closing byte", "\x1d" + lengthBytes(5) + "xy" + lengthBytes(5),
       Kind::Damaged, 7},
  };
  for (const Judged& c : cases) {
    const SequenceFrame frame = judgeSequence(lookInto(c.bytes, 1));
    EXPECT_EQ(frame.kind, c.kind) << c.name;
    if (c.kind != Kind::Stray) {
      EXPECT_EQ(frame.bytes, c.rest) << c.name;
    }
  }
}

// A byte of the text opens a sequence whose 1Dh was damaged when the bytes
// after it are the rest of a whole one, and the 1Dh that closes them opens
// no whole sequence itself.
TEST(SequenceFrame, ADamagedOpeningIsFoundByItsTrailer) {
  const auto broken = [](char byte, const std::string& whole) { return byte + whole.substr(1); };
  std::string lowTrailer = sequenceOfLength(9);
  lowTrailer[9] = '\x08';
  std::string highTrailer = sequenceOfLength(9);
  highTrailer[10] = '\x01';
  const Judged cases[] = {
      {"the shortest", broken('\x1c', "\x1d" + lengthBytes(3) + lengthBytes(3) + "\x1d"),
       Kind::Damaged, 5},
      {"a length of 2", broken('\x1c', "\x1d" + lengthBytes(2) + lengthBytes(2) + "\x1d"),
       Kind::Stray, 0},
      {"the longest", broken('=', sequenceOfLength(0xFFFF)), Kind::Damaged, 0xFFFF + 2},
      {"a CR", broken('\r', sequenceOfLength(40, '\x1a')), Kind::Damaged, 42},
      {"a lead-in", broken('\x1b', sequenceOfLength(40, '\x1c')), Kind::Damaged, 42},
      {"a 1Dh is judged as one", sequenceOfLength(9), Kind::Stray, 0},
      {"an end mark ends the text", broken('\x1a', sequenceOfLength(9)), Kind::Stray, 0},
      {"another low byte in the trailer", broken(']', lowTrailer), Kind::Stray, 0},
      {"another high byte in the trailer", broken(']', highTrailer), Kind::Stray, 0},
      {"no closing 1Dh", broken(']', sequenceOfLength(9).substr(0, 11) + "x"), Kind::Stray, 0},
      {"cut off before its closing byte", broken(']', sequenceOfLength(9).substr(0, 11)),
       Kind::Stray, 0},
      {"its close opens a whole sequence",
       broken(']', sequenceOfLength(9).substr(0, 11) + sequence(1, "font")), Kind::Stray, 0},
      {"its close opens a damaged one", broken(']', sequenceOfLength(9) + lengthBytes(7) + "ab"),
       Kind::Damaged, 11},
  };
  for (const Judged& c : cases) {
    const SequenceFrame frame =
        judgeBrokenOpening(static_cast<std::uint8_t>(c.bytes[0]), lookInto(c.bytes, 1));
    EXPECT_EQ(frame.kind, c.kind) << c.name;
    if (c.kind != Kind::Stray) {
      EXPECT_EQ(frame.bytes, c.rest) << c.name;
    }
  }
}

// A damaged opening is found wherever its close falls among the pieces the
// search looks at: across the first steps' edges, and the last byte of its
// first reach.
TEST(SequenceFrame, TheSearchAheadFindsADamagedOpeningAtTheEdgesOfItsSteps) {
  std::string broken = sequenceOfLength(9);
  broken[0] = ']';
  for (const std::size_t edge : {std::size_t{4096}, std::size_t{8192}, std::size_t{81921}}) {
    for (std::size_t at = edge - 14; at < edge + 2; ++at) {
      const std::string document = std::string(at, 'a') + broken + "bc";
      BrokenOpenings openings;
      const DocumentLook look = [&](std::uint64_t from, std::span<std::uint8_t> into) {
        return lookInto(document)(static_cast<std::size_t>(from), into);
      };
      BrokenOpenings::Ahead ahead = openings.ahead(0, look);
      while (ahead.clearUntil < at) ahead = openings.ahead(ahead.clearUntil, look);
      EXPECT_EQ(ahead.clearUntil, at) << "the opening at " << at;
      EXPECT_EQ(ahead.there.kind, Kind::Damaged) << "the opening at " << at;
      EXPECT_EQ(ahead.there.bytes, broken.size() - 1) << "the opening at " << at;
    }
  }
}

// Random documents dense with 1Dh bytes, whole and damaged sequences and
// short and long lengths, over several of the search's steps: a reading
// that goes through every byte is told of exactly the bytes the rule
// judges damaged openings, and of nothing before them.
TEST(SequenceFrame, TheSearchAheadFindsWhatTheRuleFindsAtEveryByte) {
  std::mt19937 random(31);
  for (int round = 0; round < 12; ++round) {
    std::string document;
    const std::size_t size = 20'000 + random() % 300'000;
    while (document.size() < size) {
      switch (random() % 6) {
        case 0:
          document += sequenceOfLength(3 + random() % (random() % 4 == 0 ? 70'000 : 40));
          break;
        case 1: {
          std::string damaged = sequenceOfLength(3 + random() % 300);
          damaged[0] = static_cast<char>(damaged[0] ^ (1 << random() % 8));
          document += damaged;
          break;
        }
        case 2:
          document += "\x1d";
          break;
        default:
          for (unsigned n = random() % 64; n > 0; --n) {
            document.push_back(static_cast<char>(random() % 4 == 0 ? random() % 32 : 'a'));
          }
      }
    }
    if (document.size() > size) document.resize(size);
    BrokenOpenings openings;
    const DocumentLook look = [&](std::uint64_t at, std::span<std::uint8_t> into) {
      return lookInto(document)(static_cast<std::size_t>(at), into);
    };
    std::size_t found = 0;
    for (std::uint64_t at = 0; at < document.size();) {
      const BrokenOpenings::Ahead ahead = openings.ahead(at, look);
      const bool there = ahead.there.kind == Kind::Damaged;
      ASSERT_GE(ahead.clearUntil, at + (there ? 0 : 1));
      for (const std::uint64_t until = std::min<std::uint64_t>(ahead.clearUntil, document.size());
           at < until; ++at) {
        ASSERT_EQ(
            judgeBrokenOpening(static_cast<std::uint8_t>(document[at]), lookInto(document, at + 1))
                .kind,
            Kind::Stray)
            << "round " << round << ", byte " << at;
      }
      if (!there) continue;
      const SequenceFrame judged =
          judgeBrokenOpening(static_cast<std::uint8_t>(document[at]), lookInto(document, at + 1));
      ASSERT_EQ(judged.kind, Kind::Damaged) << "round " << round << ", byte " << at;
      ASSERT_EQ(ahead.there.bytes, judged.bytes) << "round " << round << ", byte " << at;
      ++found;
      ++at;
    }
    EXPECT_GT(found, 0u) << "round " << round;
  }
}

}  // namespace
}  // namespace swapdoc
