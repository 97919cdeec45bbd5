// The bash completion as readline applies it, in an interactive bash: what
// the line reads after Tab, quoting included.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "e2e_support.h"

namespace swapdoc::testing {
namespace {

// Whether a row of the pane comes to read the prompt and `expected`.
bool lineReads(TmuxPane& pane, const std::string& expected) {
  return pane.waitFor(
      [&](const std::vector<std::string>& rows) {
        return std::find(rows.begin(), rows.end(), "$ " + expected) != rows.end();
      },
      std::chrono::seconds(5));
}

TEST(Completion, AnOptionsValueIsCompletedAfterItsEqualsSign) {
  TemporaryDirectory drive;
  drive.write("memo.ws", "text\r\n");
  TmuxPane pane(100, 10, drive.path(), "bash --norc --noprofile -i");
  pane.type("PS1='$ '; source " + std::string(SWAPDOC_SOURCE_DIR) +
            "/completion/swapdoc.bash; swapdoc() { :; }");
  pane.press("Enter");
  pane.type("swapdoc to-md --und");
  pane.press("Tab");
  EXPECT_TRUE(lineReads(pane, "swapdoc to-md --underline=")) << pane.dump();
  pane.type("s");
  pane.press("Tab");
  // The pane's rows lose their trailing blanks.
  EXPECT_TRUE(lineReads(pane, "swapdoc to-md --underline=span")) << pane.dump();
  pane.press("C-u");
  pane.type("swapdoc to-dos --output-");
  pane.press("Tab");
  EXPECT_TRUE(lineReads(pane, "swapdoc to-dos --output-dir=")) << pane.dump();
  pane.press("C-u");
  pane.type("swapdoc to-dos --output=me");
  pane.press("Tab");
  EXPECT_TRUE(lineReads(pane, "swapdoc to-dos --output=memo.ws")) << pane.dump();
}

// to-ws's options for other formats, and values that need no pandoc.
TEST(Completion, ToWsCompletesTheOptionsOfOtherFormats) {
  TemporaryDirectory drive;
  TmuxPane pane(100, 10, drive.path(), "bash --norc --noprofile -i");
  pane.type("PS1='$ '; source " + std::string(SWAPDOC_SOURCE_DIR) +
            "/completion/swapdoc.bash; swapdoc() { :; }");
  pane.press("Enter");
  pane.type("swapdoc to-ws --fr");
  pane.press("Tab");
  EXPECT_TRUE(lineReads(pane, "swapdoc to-ws --from=")) << pane.dump();
  pane.type("js");
  pane.press("Tab");
  EXPECT_TRUE(lineReads(pane, "swapdoc to-ws --from=json")) << pane.dump();
  pane.press("C-u");
  pane.type("swapdoc to-ws --emphasis=u");
  pane.press("Tab");
  EXPECT_TRUE(lineReads(pane, "swapdoc to-ws --emphasis=underline")) << pane.dump();
  pane.press("C-u");
  pane.type("swapdoc to-ws --wi");
  pane.press("Tab");
  EXPECT_TRUE(lineReads(pane, "swapdoc to-ws --width=")) << pane.dump();
}

}  // namespace
}  // namespace swapdoc::testing
