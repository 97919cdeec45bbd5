// Any document, either way, converted at once and statement by statement
// on the same host: the same output bytes (the stale bytes after the end
// mark among them), the same screen and marks, the same errors at the same
// program lines and the same store.

#include <cstdint>

#include "fuzz_support.h"
#include "support/conversion_agreement.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace swapdoc;
  const testing::ConversionCase c = testing::caseOfBytes(data, size);
  const testing::ConversionSeen byStatements =
      testing::convertCase(c, ConversionPace::StatementByStatement);
  const testing::ConversionSeen atOnce = testing::convertCase(c, ConversionPace::AtOnce);
  REQUIRE(atOnce.errors == byStatements.errors);
  REQUIRE(atOnce.outputs == byStatements.outputs);
  REQUIRE(atOnce.screen == byStatements.screen);
  REQUIRE(atOnce.storeUsed == byStatements.storeUsed);
  return 0;
}
