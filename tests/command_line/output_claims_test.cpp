#include "flow/command_line/output_claims.h"

#include <gtest/gtest.h>

namespace swapdoc {
namespace {

// Each output is one input's, however its path is spelt, and tried again
// the same input keeps it; no output is another input.
TEST(OutputClaims, OneInputAnOutput) {
  OutputClaims claims;
  claims.addInput("a/LETTER.TXT");
  EXPECT_EQ(claims.claim("a/LETTER.WS", "a/LETTER.WS", "a/LETTER.TXT"),
            "is one of the files to convert");
  EXPECT_EQ(claims.claim("a/MEMO.WS", "a/MEMO.WS", "md/MEMO.MD"), std::nullopt);
  EXPECT_EQ(claims.claim("a/./MEMO.WS", "a/./MEMO.WS", "md//MEMO.MD"), std::nullopt)
      << "a file tried again";
  EXPECT_EQ(claims.claim("b/MEMO.WS", "b/MEMO.WS", "md/x/../MEMO.MD"),
            "is also the output of a/MEMO.WS");
  EXPECT_EQ(claims.claim(std::nullopt, "standard input", "md/MEMO.MD"),
            "is also the output of a/MEMO.WS");
  EXPECT_EQ(claims.claim("c/OTHER.WS", "c/OTHER.WS", "b/MEMO.WS"), "is one of the files to convert")
      << "an input found by an earlier claim";
}

}  // namespace
}  // namespace swapdoc
