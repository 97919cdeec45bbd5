// The page-break filter shipped with swapdoc, run by pandoc on to-md's
// Markdown: after .pa a Word document and LaTeX start a new page, HTML and
// plain text keep a rule.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/fake_host.h"
#include "support/shell.h"

namespace swapdoc {
namespace {

using testing::shellQuoted;
using testing::TemporaryDirectory;

// An unset SWAPDOC_BINARY falls back to the build tree's program; one that is set is taken as it
// stands, even when empty.
std::string swapdocBinary() {
  const char* binary = std::getenv("SWAPDOC_BINARY");
  return binary != nullptr ? binary : SWAPDOC_BUILD_DIR "/swapdoc";
}

class PageBreakFilter : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test's body from running, so each test can count on both tools
  // and on the PAGES.MD made by the last step.
  void SetUp() override {
    for (const char* tool : {"pandoc", "unzip"}) {
      ASSERT_EQ(testing::runShell(std::string("command -v ") + tool + " > /dev/null"), 0)
          << tool << " is not installed; tools/ensure-deps.sh --test installs it";
    }
    drive.write("PAGES.WS", "One.\r\n.pa\r\nTwo.\r\n");
    ASSERT_EQ(run("$SWAPDOC to-md -q PAGES.WS"), 0);
  }
  // `$SWAPDOC` and `$FILTER` in `line` are expanded by the shell from the assignments put before
  // it. They are not exported, so the programs started do not see them.
  int run(const std::string& line) {
    return testing::runShell(
        "cd " + shellQuoted(drive.path().string()) + " && SWAPDOC=" + shellQuoted(swapdocBinary()) +
        " FILTER=" + shellQuoted(std::string(SWAPDOC_SOURCE_DIR) + "/filters/page-break.lua") +
        " && " + line);
  }
  // Overwrites `out` on each call. It returns a value, which rules out ASSERT_EQ, so after a
  // failed pandoc the reading still goes on.
  std::string converted(const std::string& to) {
    EXPECT_EQ(run("pandoc --lua-filter=\"$FILTER\" PAGES.MD -t " + to + " -o out"), 0) << to;
    return drive.read("out");
  }

  TemporaryDirectory drive;
};

TEST_F(PageBreakFilter, AWordDocumentBreaksThePage) {
  // A .docx is a zip archive whose body text is in `word/document.xml`.
  ASSERT_EQ(run("pandoc --lua-filter=\"$FILTER\" PAGES.MD -o PAGES.docx && "
                "unzip -p PAGES.docx word/document.xml > document.xml"),
            0);
  const std::string document = drive.read("document.xml");
  EXPECT_NE(document.find("<w:br w:type=\"page\"/>"), std::string::npos) << document;
}

TEST_F(PageBreakFilter, LatexBreaksThePageAndHtmlAndPlainTextKeepARule) {
  EXPECT_NE(converted("latex").find("One.\n\n\\newpage{}\n\nTwo."), std::string::npos);
  EXPECT_NE(converted("html").find("<hr />"), std::string::npos);
  EXPECT_NE(converted("plain").find("-----"), std::string::npos);
}

}  // namespace
}  // namespace swapdoc
