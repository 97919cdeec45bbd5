/*
 * Tables of inputs and expected results check how text is read as a number and how a number is
 * rounded to a sixteen-bit integer. Both tests make their calls through one helper that turns a
 * RunError into an empty optional, so a nullopt row means the call must fail, and with the
 * overflow error.
 */
#include "services/console/number_reading.h"

#include <gtest/gtest.h>

#include <optional>

#include "services/errors/run_error.h"

namespace swapdoc {
namespace {

// The value, or nullopt for error 6.
template <typename F>
auto outcome(F f) -> std::optional<decltype(f())> {
  try {
    return f();
  } catch (const RunError& error) {
    // A wrong error number fails the test but lets the table go on; an exception of another type
    // passes through.
    EXPECT_EQ(error.number(), errors::NUMERIC_OVERFLOW);
    return std::nullopt;
  }
}

TEST(NumberFromText, ReadsTheNumberAtTheFront) {
  // Blanks between digits are skipped, so "1 2" gives 12. Hexadecimal wraps at sixteen bits:
  // &H8000 is 32768 - 65536 = -32768, while &H10000 no longer fits.
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"", 0},
      {".", 0},
      {"abc", 0},
      {"2", 2},
      {"2abc", 2},
      {" 2", 2},
      {"1 2", 12},
      {"\t1\n2", 12},
      {"1.2.3", 1.2},
      {"1.5", 1.5},
      {"-0.5", -0.5},
      {"+7", 7},
      {"-", 0},
      {".5", 0.5},
      {"1E3", 1000},
      {"1e3", 1000},
      {"1D2", 100},
      {"2.5E-1", 0.25},
      {"1E", 1},
      {"1 E 3", 1000},
      {"12%3", 12},
      {"4!", 4},
      {"4#", 4},
      {"&H2", 2},
      {"&h1f", 31},
      {"&HFFFF", -1},
      {"&H7FFF", 32767},
      {"&H8000", -32768},
      {"&H10000", std::nullopt},
      {"&O17", 15},
      {"&17", 15},
      {"&18", 1},
      {"&", 0},
      {"&HG", 0},
      {"& H 1 0", 16},
      {"00012", 12},
      {"0.001", 0.001},
      {"99999", 99999},
      {"1.701411834604692E+38", 1.701411834604692E+38},
      {"1.71E38", std::nullopt},
      {"1E39", std::nullopt},
      {"-1E39", std::nullopt},
      {"1E99999", std::nullopt},
      {"1E-38", 1E-38},
      {"1E-39", 0},
      {"1E-99999", 0},
      {"0E99999", 0},
  };
  for (const auto& [text, expected] : cases) {
    const std::string_view number = text;
    const std::optional<double> got = outcome([&] { return numberFromText(number); });
    // Has to stop the test on a mismatch, since got is dereferenced below.
    ASSERT_EQ(got.has_value(), expected.has_value()) << text;
    if (expected) {
      EXPECT_DOUBLE_EQ(*got, *expected) << text;
    }
  }
}

TEST(RoundToInteger, HalvesAwayFromZeroWithinSixteenBits) {
  // The range applies after rounding: 32767.4 becomes 32767 and fits, 32767.5 becomes 32768 and
  // does not.
  const std::pair<double, std::optional<int>> cases[] = {
      {0, 0},
      {0.4, 0},
      {0.5, 1},
      {1.4, 1},
      {1.5, 2},
      {2.5, 3},
      {-0.4, 0},
      {-0.5, -1},
      {-2.5, -3},
      {32767.4, 32767},
      {32767.5, std::nullopt},
      {-32768.4, -32768},
      {-32768.5, std::nullopt},
      {1e10, std::nullopt},
      {-1e10, std::nullopt},
  };
  for (const auto& [value, expected] : cases) {
    const double number = value;
    const std::optional<int> got =
        outcome([&] { return static_cast<int>(roundToInteger(number)); });
    EXPECT_EQ(got, expected) << value;
  }
}

}  // namespace
}  // namespace swapdoc
