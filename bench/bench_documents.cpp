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

}  // namespace swapdoc::bench
