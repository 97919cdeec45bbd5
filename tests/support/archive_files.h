#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/wordstar5to7_bytes.h"

namespace swapdoc::testing {

// Small files of every kind an old archive holds, and of every way one is
// found not whole, each with the line `info` gives for it.
struct ArchiveFile {
  std::string name;
  std::string bytes;
  std::string line;  // after "NAME: "
};

// Four bytes, low first.
inline std::string dwordBytes(std::uint32_t value) {
  std::string bytes;
  for (int at = 0; at < 4; ++at) bytes.push_back(static_cast<char>(value >> (8 * at)));
  return bytes;
}

// A 5 to 7 header of `release` naming `printer`, with the style library at
// `library` (0: none).
inline std::string headerOf(char release, const std::string& printer, std::uint32_t library = 0) {
  std::string settings = release + printer;
  settings.resize(12, '\0');
  return documentHeader(settings + dwordBytes(library));
}

// `bytes` filled with 1Ah to whole records.
inline std::string inRecords(std::string bytes) {
  bytes.resize((bytes.size() + 127) / 128 * 128, '\x1a');
  return bytes;
}

inline std::string noteSequence(int type, const std::string& text) {
  return sequence(type, std::string(5, '\x01') + text);
}

inline std::vector<ArchiveFile> archiveFiles() {
  using namespace std::string_literals;
  const std::string header = headerOf('\x55', "HPLJ2-25");
  std::string moved =
      inRecords(headerOf('\x55', "HPLJ2-25", 256) + "Te\r\rxt\r\x1a") + "\x1a\x55\x01";
  moved.insert(128 + 4, "\n");
  moved.insert(128 + 3, "\n");
  std::vector<ArchiveFile> files{
      {"ws4.ws",
       inRecords(".pa\r\nThi\xf3 i\xf3 \x02"
                 "bold\x02 tex\xf4 \x8d\nmore.\r\n\x1a"),
       "WordStar 3/4 document, 128 bytes, 3 lines, 5 words, 1 page, enhancements: bold, dot "
       "commands: .pa"},
      {"nuls.ws",
       inRecords("\0\x19"
                 "Borrowe\xe4 \x62\xf9\x19 tex\xf4 an\xe4 mor\xe5 \x8d\nline\xf3\r\n\x1a"s),
       "WordStar 3/4 document, 128 bytes, 2 lines, 6 words, 1 page, enhancements: italics, 1 NUL "
       "byte"},
      // Two print codes and nothing else of WordStar's.
      {"thin.ws",
       "A \x02"
       "bold\x02 word\r\n",
       "WordStar 3/4 document (uncertain), 15 bytes, 1 line, 3 "
       "words, 1 page, enhancements: bold, last record cut short (15 of 128 bytes)"},
      // One high-bit word end, on one letter, as a PC character may be.
      {"ending.txt", "Thi\xf3 is text\r\n", "DOS text, 14 bytes, 1 line, 3 words"},
      {"ws5.ws",
       inRecords(header + "Main text" + noteSequence(3, "Note text here.") + " more.\r\n" +
                 noteSequence(6, "a comment") + "\x1a"),
       "WordStar 5-7 document, release 5.5, printer HPLJ2-25, 256 bytes, 1 line, 3 words, 5 words "
       "in notes, 1 page, notes: 1 footnote, 1 comment"},
      {"rel50.ws", inRecords(headerOf('\x50', "EPSON") + "x\r\n\x1a"),
       "WordStar 5-7 document, release 5.0, printer EPSON, 256 bytes, 1 line, 1 word, 1 page"},
      {"rel60.ws", inRecords(headerOf('\x60', "PRN") + "x\r\n\x1a"),
       "WordStar 5-7 document, release 6.0, printer PRN, 256 bytes, 1 line, 1 word, 1 page"},
      {"rel70.ws", inRecords(headerOf('\x70', "HP") + "x\r\n\x1a"),
       "WordStar 5-7 document, release 7.0, printer HP, 256 bytes, 1 line, 1 word, 1 page"},
      {"cut.ws", header.substr(0, 60),
       "WordStar 5-7 document, release 5.5, printer HPLJ2-25, 60 bytes, 0 lines, 0 words, header "
       "cut short, last record cut short (60 of 128 bytes)"},
      {"library.ws",
       inRecords(headerOf('\x55', "HPLJ2-25", 256) + "Text\r\n\x1a") + "\x1a\x55\x01\x00\x01"s +
           std::string(20, '\x20'),
       "WordStar 5-7 document, release 5.5, printer HPLJ2-25, 281 bytes, 1 line, 1 word, 1 page"},
      // A line feed put after each CR of the text moves the library away
      // from where the header says it is.
      {"moved.ws", moved,
       "WordStar 5-7 document, release 5.5, printer HPLJ2-25, 261 bytes, 3 lines, 2 "
       "words, 1 page, 2 bytes after the end mark, style library pointer misses"},
      {"damaged.ws", inRecords(header + "one\x1d\x09\x00two\r\n\x1a"s),
       "WordStar 5-7 document, release 5.5, printer HPLJ2-25, 256 bytes, 1 line, 2 words, 1 page, "
       "1 damaged sequence (the first at byte 131), 1 NUL byte"},
      // The end mark among the bytes of a sequence that is not whole, and
      // bytes beyond its record: found the same whatever the blocks.
      {"held.ws",
       inRecords(header + "text\x1d\x90"
                          "\x00 more\r\n\x1a"s) +
           "junk",
       "WordStar 5-7 document, release 5.5, printer HPLJ2-25, 260 bytes, 1 line, 2 words, 1 page, "
       "1 damaged sequence (the first at byte 132), 4 bytes after the end mark, 1 NUL byte"},
      // A copy that lost the CRs of its hard returns, and one LF astray
      // among whole line ends, which is no such loss.
      {"crless.ws", inRecords("Thi\xf3 i\xf3 tex\xf4 \x8d\nmore\nnext lin\xe5\n\x1a"),
       "WordStar 3/4 document, 128 bytes, 3 lines, 6 words, 1 page, 2 hard returns without CR"},
      {"stray.ws", inRecords("Tex\xf4 \x8d\nmore\r\nstray\nline\r\n\x1a"),
       "WordStar 3/4 document, 128 bytes, 3 lines, 3 words, 1 page"},
      {"after.ws", inRecords("Tex\xf4 \x8d\nmore\r\n\x1a") + "garbage",
       "WordStar 3/4 document, 135 bytes, 2 lines, 2 words, 1 page, 7 bytes after the end mark"},
      {"print.prn",
       "\r\n\r\n\r\n        Thi\xf3 i\xf3 198\xb4 tex\xf4\r\n        mor\xe5 line\xf3 her\xe5\r\n\f"
       "        pag\xe5 two\r\n",
       "WordStar print file, 77 bytes, 6 lines, 9 words, 2 pages"},
      {"dos.txt", "Title line\r\nsecond\r\n\x1a", "DOS text, 21 bytes, 2 lines, 3 words"},
      // NUL bytes filling the end mark's record, but not the whole record.
      {"padded.txt", "hello\r\n\x1a\0\0"s, "DOS text, 10 bytes, 1 line, 1 word"},
      {"linux.txt", "caf\xc3\xa9 au lait\n", "Linux text, 14 bytes, 1 line, 3 words"},
      {"oneline.txt", "no line end", "Linux text (uncertain), 11 bytes, 1 line, 3 words"},
      {"other.doc",
       "\x00\xd0\x7f\x9f"s + std::string(12, '\0') +
           "Grab samples \xe1\xed\x09\xe9\xe8 more "
           "\xe1\xed\x09\xe9\xe8\xe1\xed\xe9\xe8 text",
       "document of another program, 54 bytes, 1 line, 8 words, 13 NUL bytes"},
      {"picture.png", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10"s, "not text, 20 bytes"},
      {"empty", "", "empty, 0 bytes"},
  };
  return files;
}

}  // namespace swapdoc::testing
