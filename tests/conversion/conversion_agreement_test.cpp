#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/conversion_agreement.h"

namespace swapdoc::testing {
namespace {

// The release build converts a million generated cases each way (the
// sanitizers' build a few thousand), spread over shards that run side by
// side.
constexpr std::uint64_t SHARDS = 24;
#if SWAPDOC_RELEASE_BUILD
constexpr std::uint64_t CASES = 1'000'000;
#else
constexpr std::uint64_t CASES = 4'000;
#endif

std::string described(const ConversionCase& c, std::uint64_t index) {
  return "case " + std::to_string(index) + (c.toWordStar ? " to-ws" : " to-dos") + ", " +
         std::to_string(c.document.size()) + " bytes, store " + std::to_string(c.storeCapacity) +
         (c.room ? ", room " + std::to_string(*c.room) : "") +
         (c.options.stripDotCommands ? ", s" : ", r") +
         (c.options.replaceEnhancements ? "r" : "s") + (c.linuxText ? ", --unix" : "");
}

class AtOnceAgreement : public ::testing::TestWithParam<std::uint64_t> {};

// Every case converts at once, on the host's own files, exactly as
// statement by statement on files that write each record through: the
// same output bytes, stale bytes after the end mark included, the same
// screen and marks, the same errors at the same program lines, the same
// store. Documents of WordStar 5 to 7 with damaged sequences among them,
// and Linux text on the DOS side (--unix).
TEST_P(AtOnceAgreement, WithTheStatementsOnEveryGeneratedCase) {
  for (std::uint64_t index = GetParam(); index < CASES; index += SHARDS) {
    const ConversionCase c = generatedCase(index);
    const ConversionSeen byStatements = convertCase(c, ConversionPace::StatementByStatement);
    const ConversionSeen atOnce = convertCase(c, ConversionPace::AtOnce);
    ASSERT_EQ(atOnce.errors, byStatements.errors) << described(c, index);
    ASSERT_EQ(atOnce.outputs, byStatements.outputs) << described(c, index);
    ASSERT_EQ(atOnce.screen, byStatements.screen) << described(c, index);
    ASSERT_EQ(atOnce.storeUsed, byStatements.storeUsed) << described(c, index);
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, AtOnceAgreement, ::testing::Range<std::uint64_t>(0, SHARDS));

}  // namespace
}  // namespace swapdoc::testing
