#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "conversion/line_finisher.h"

namespace swapdoc {
namespace {

// The statements one by one: each byte without its high bit, then the first
// soft hyphen taken out as long as two bytes or more follow it, then a last
// one made "-".
std::string finishedByStatements(const std::vector<std::uint8_t>& bytes) {
  std::string line;
  for (const std::uint8_t byte : bytes) line.push_back(static_cast<char>(byte & 0x7F));
  for (;;) {
    const std::size_t at = line.find('\x1f');
    if (at == std::string::npos || at + 2 >= line.size()) break;
    line.erase(at, 1);
  }
  if (!line.empty() && line.back() == '\x1f') line.back() = '-';
  return line;
}

// Finishing a line of kept bytes at once gives what the statements give,
// wherever its soft hyphens stand, runs of them and the last two places
// included.
TEST(LineFinishing, AtOnceAsByTheStatements) {
  std::minstd_rand random(41);
  for (int round = 0; round < 4000; ++round) {
    std::vector<std::uint8_t> bytes(random() % 24);
    for (std::uint8_t& byte : bytes) {
      const auto pick = random() % 10;
      byte = pick < 3   ? 0x1f
             : pick < 5 ? static_cast<std::uint8_t>(0xe1 + random() % 26)
                        : static_cast<std::uint8_t>('a' + random() % 26);
    }
    std::vector<std::uint8_t> line;
    for (const std::uint8_t byte : bytes) line.push_back(byte & 0x7F);
    line.resize(finishSoftHyphens(line.data(), line.size()));
    ASSERT_EQ(std::string(line.begin(), line.end()), finishedByStatements(bytes)) << round;
  }
}

}  // namespace
}  // namespace swapdoc
