// to-md's Markdown made into other formats by pandoc: with the page-break
// filter shipped with swapdoc, after .pa a Word document and LaTeX start a
// new page while HTML and plain text keep a rule; with --comments a
// WordStar 5 to 7 comment is a Word comment.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/fake_host.h"
#include "support/shell.h"
#include "support/wordstar5to7_bytes.h"

namespace swapdoc {
namespace {

using testing::shellQuoted;
using testing::TemporaryDirectory;

// The environment can point the tests at another program; without the variable they run the one in
// the build tree.
std::string swapdocBinary() {
  const char* binary = std::getenv("SWAPDOC_BINARY");
  return binary != nullptr ? binary : SWAPDOC_BUILD_DIR "/swapdoc";
}

class ThroughPandoc : public ::testing::Test {
 protected:
  // Runs before each test in a `drive` of its own, so no test sees another's files. If a tool or
  // the conversion fails, the test's body is not run.
  void SetUp() override {
    for (const char* tool : {"pandoc", "unzip"}) {
      ASSERT_EQ(testing::runShell(std::string("command -v ") + tool + " > /dev/null"), 0)
          << tool << " is not installed; tools/ensure-deps.sh --test installs it";
    }
    drive.write("PAGES.WS", "One.\r\n.pa\r\nTwo.\r\n");
    ASSERT_EQ(run("$SWAPDOC to-md -q PAGES.WS"), 0);
  }
  // Every line runs inside `drive`, which is why the tests use bare file names. The assignments
  // before it let the shell expand `$SWAPDOC` and `$FILTER`.
  int run(const std::string& line) {
    return testing::runShell(
        "cd " + shellQuoted(drive.path().string()) + " && SWAPDOC=" + shellQuoted(swapdocBinary()) +
        " FILTER=" + shellQuoted(std::string(SWAPDOC_SOURCE_DIR) + "/filters/page-break.lua") +
        " && " + line);
  }
  // `to` is pandoc's name for the output format. Each call replaces `out`, so its text is returned
  // before the next conversion.
  std::string converted(const std::string& to) {
    EXPECT_EQ(run("pandoc --lua-filter=\"$FILTER\" PAGES.MD -t " + to + " -o out"), 0) << to;
    return drive.read("out");
  }

  TemporaryDirectory drive;
};

TEST_F(ThroughPandoc, AWordDocumentBreaksThePage) {
  ASSERT_EQ(run("pandoc --lua-filter=\"$FILTER\" PAGES.MD -o PAGES.docx && "
                "unzip -p PAGES.docx word/document.xml > document.xml"),
            0);
  const std::string document = drive.read("document.xml");
  EXPECT_NE(document.find("<w:br w:type=\"page\"/>"), std::string::npos) << document;
}

TEST_F(ThroughPandoc, LatexBreaksThePageAndHtmlAndPlainTextKeepARule) {
  EXPECT_NE(converted("latex").find("One.\n\n\\newpage{}\n\nTwo."), std::string::npos);
  EXPECT_NE(converted("html").find("<hr />"), std::string::npos);
  EXPECT_NE(converted("plain").find("-----"), std::string::npos);
}

TEST_F(ThroughPandoc, ACommentSpanIsAWordComment) {
  // The five zero bytes are built with a count because a literal holding them would end at the
  // first one when made into a string.
  drive.write("NOTES.WS", testing::wordStar5Document(
                              "Text" + testing::sequence(6, std::string(5, '\0') + "a remark") +
                              " goes on.\r\n"));
  ASSERT_EQ(run("$SWAPDOC to-md -q --comments NOTES.WS && pandoc NOTES.MD -o NOTES.docx && "
                "unzip -p NOTES.docx word/comments.xml > comments.xml"),
            0);
  // The angle brackets require the remark to be the whole text of its element, so neither the zero
  // bytes nor the words around it may have slipped in.
  EXPECT_NE(drive.read("comments.xml").find(">a remark<"), std::string::npos)
      << drive.read("comments.xml");
}

}  // namespace
}  // namespace swapdoc
