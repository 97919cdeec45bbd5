// Any text read as a number: error 6 or a value the system can hold, and a
// rounding within half of it or error 6.

#include <cmath>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "services/console/number_reading.h"
#include "services/errors/run_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace swapdoc;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  double value = 0;
  try {
    value = numberFromText(text);
  } catch (const RunError& error) {
    REQUIRE(error.number() == errors::NUMERIC_OVERFLOW);
    return 0;
  }
  REQUIRE(std::isfinite(value));
  REQUIRE(std::fabs(value) <= 0x1p127);
  REQUIRE(value == 0 || std::fabs(value) >= 0x1p-128);
  try {
    const std::int16_t rounded = roundToInteger(value);
    REQUIRE(std::fabs(rounded - value) <= 0.5);
  } catch (const RunError& error) {
    REQUIRE(error.number() == errors::NUMERIC_OVERFLOW);
    REQUIRE(!(value > -32768.5 && value < 32767.5));
  }
  return 0;
}
