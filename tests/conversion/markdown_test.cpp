#include <gtest/gtest.h>

#include <string>

#include "support/markdown_conversion.h"

namespace swapdoc {
namespace {

using testing::markdownOf;

struct Case {
  const char* what;
  std::string document;
  std::string markdown;
};

class DocumentToMarkdown : public ::testing::TestWithParam<Case> {};

TEST_P(DocumentToMarkdown, GivesExactMarkdown) {
  EXPECT_EQ(markdownOf(GetParam().document), GetParam().markdown) << GetParam().what;
}

// Each row of the mapping, in a document of WordStar 3/4.
INSTANTIATE_TEST_SUITE_P(Mapping, DocumentToMarkdown,
                         ::testing::Values(Case{"soft returns join lines",
                                                "one \x8d\ntwo \x8d\nthree\r\n", "one two three\n"},
                                           Case{"empty", "", ""}));

}  // namespace
}  // namespace swapdoc
