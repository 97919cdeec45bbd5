#include "bench_documents.h"

#include <random>

namespace swapdoc::bench {

namespace {

constexpr std::size_t PIECE_SIZE = 1 << 20;

char letter(std::minstd_rand& random) {
  return static_cast<char>('a' + random() % 26);
}

// Letters with a blank about every seventh byte.
std::string words(std::minstd_rand& random, std::size_t length) {
  std::string text;
  while (text.size() < length) text.push_back(random() % 7 == 0 ? ' ' : letter(random));
  return text;
}

}  // namespace

std::string denseWordStarDocument() {
  std::minstd_rand random(23);
  const char codes[] = {'\x13', '\x02', '\x14', '\x16'};
  std::string text;
  for (int line = 0; text.size() < PIECE_SIZE; ++line) {
    std::string lineText;
    while (lineText.size() < 65) {
      const std::size_t length = 2 + random() % 8;
      for (std::size_t i = 0; i < length; ++i) {
        if (random() % 1000 < 16) lineText.push_back('\x1f');
        if (random() % 90 == 0) lineText.push_back(codes[random() % 4]);
        const char c = letter(random);
        lineText.push_back(i + 1 == length ? static_cast<char>(c | 0x80) : c);
      }
      lineText.push_back(' ');
    }
    lineText.pop_back();
    if (line % 8 == 7) {
      text += lineText + "\r\n";
    } else {
      text += lineText + (line % 3 == 0 ? "\xa0\x8d\n" : "\x8d\n");
    }
  }
  return text;
}

std::string longLineDosText() {
  std::minstd_rand random(5);
  std::string text;
  while (text.size() < PIECE_SIZE) {
    text += words(random, 250 + random() % 60) + "\r\n";
    if (random() % 6 == 0) text += "\r\n";
  }
  return text;
}

std::string longLineWordStarDocument() {
  std::minstd_rand random(6);
  std::string text;
  while (text.size() < PIECE_SIZE) {
    text += words(random, 250 + random() % 60) + (random() % 5 != 0 ? "\x8d\n" : "\r\n");
  }
  return text;
}

std::string tinyLineDosText() {
  std::minstd_rand random(7);
  std::string text;
  while (text.size() < PIECE_SIZE) {
    const std::size_t length = random() % 4;
    for (std::size_t i = 0; i < length; ++i) text.push_back(letter(random));
    text += "\r\n";
  }
  return text;
}

std::string tinyLineWordStarDocument() {
  std::minstd_rand random(8);
  std::string text;
  while (text.size() < PIECE_SIZE) {
    const std::size_t length = random() % 4;
    for (std::size_t i = 0; i < length; ++i) text.push_back(letter(random));
    text += random() % 2 != 0 ? "\x8d\n" : "\r\n";
  }
  return text;
}

std::string wordStar5Header() {
  std::string header = std::string("\x1d\x7d\x00\x00HPLJ2-25", 12);
  header.resize(125, '\0');
  return header + std::string("\x7d\x00\x1d", 3);
}

std::string wordStar5Document() {
  const std::string fontTag("\x1d\x0a\x00\x09\xed\x02\xed\x02\x21\x04\x0a\x00\x1d", 13);
  std::string text = ".he A running head\r\n";
  for (int paragraph = 0; paragraph < 3; ++paragraph) {
    text +=
        "This is " + fontTag + "tagged text set in another font with a caf\x1b\x82\x1c \xa0\x8d\n";
    for (int line = 0; line < 4; ++line) {
      text += "WordStar filled this line to the right margin with soft\xa0\x8d\n";
    }
    text +=
        "and \x02"
        "bold\x02 words end the para\x1fgraph here.\r\n\r\n";
  }
  return text;
}

std::string unixText(const std::string& dosText) {
  std::string text;
  for (std::size_t at = 0; at < dosText.size(); ++at) {
    if (dosText.compare(at, 2, "\r\n") != 0) text.push_back(dosText[at]);
  }
  return text;
}

}  // namespace swapdoc::bench
