#include <gtest/gtest.h>

#include "host/linux_streams.h"

namespace swapdoc::host {
namespace {

TEST(StatusLine, FitsOneColumnShortShorteningTheNameInItsMiddle) {
  const std::tuple<const char*, const char*, std::size_t, const char*> cases[] = {
      {"swapdoc: 1 of 2 files, 3 B, ", "memo.ws", 80, "swapdoc: 1 of 2 files, 3 B, memo.ws"},
      {"12345, ", "abcdefghij", 18, "12345, abcdefghij"},
      {"12345, ", "abcdefghij", 17, "12345, abc...hij"},
      {"12345, ", "abcdefghij", 13, "12345, a...j"},
      {"12345, ", "abcdefghij", 12, "12345"},
      {"12345, ", "abcdefghij", 11, "12345"},
      {"12345, ", "abcdefghij", 6, "12345"},
      {"n ", "caf\xc3\xa9\xc3\xa9\xc3\xa9", 8, "n c...\xc3\xa9"},
      {"n ", "new\nline\x1b[2J", 40, "n new?line?[2J"},
      {"n ", "x", 0, ""},
  };
  for (const auto& [text, name, columns, line] : cases) {
    EXPECT_EQ(fittedStatus(text, name, columns), line) << name << " " << columns;
  }
}

// A narrow terminal loses the label, then the last fields, before the name
// is cut to less than is worth showing; the first field stands alone last.
TEST(StatusLine, ANarrowTerminalLosesTheLabelAndLastFieldsBeforeTheName) {
  const char* text = "swapdoc: 12 of 3000 files, 1.2 MB, ";
  const char* name = "archive/letters/1987/quarterly-report.ws";
  const std::pair<std::size_t, const char*> cases[] = {
      {80, "swapdoc: 12 of 3000 files, 1.2 MB, archive/letters/1987/quarterly-report.ws"},
      {60, "swapdoc: 12 of 3000 files, 1.2 MB, archive/le...y-report.ws"},
      {40, "12 of 3000 files, 1.2 MB, archi...rt.ws"},
      {30, "12 of 3000 files, arch...t.ws"},
      {20, "12 of 3000 files"},
  };
  for (const auto& [columns, line] : cases) {
    EXPECT_EQ(fittedStatus(text, name, columns), line) << columns;
  }
}

// At any width from 20 columns the line fits, never ends in a separator,
// and whatever it shows of the name is the name's two ends.
TEST(StatusLine, FitsEveryWidthAndShowsTheNamesEnds) {
  const std::string text = "swapdoc: 1234 of 5678 files, 12.3 MB, ";
  const std::string name = "documents/caf\xc3\xa9/a-rather-long-name-of-a-letter.ws";
  for (std::size_t columns = 20; columns <= 120; ++columns) {
    const std::string line = fittedStatus(text, name, columns);
    std::size_t characters = 0;
    for (const char c : line) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    EXPECT_LT(characters, columns) << line;
    EXPECT_FALSE(line.ends_with(",") || line.ends_with(", ")) << line;
    const std::size_t named = line.find("docu");
    if (named == std::string::npos) continue;
    const std::string shown = line.substr(named);
    const std::size_t ellipsis = shown.find("...");
    if (ellipsis == std::string::npos) {
      EXPECT_EQ(shown, name);
    } else {
      EXPECT_TRUE(name.starts_with(shown.substr(0, ellipsis))) << line;
      EXPECT_TRUE(name.ends_with(shown.substr(ellipsis + 3))) << line;
      EXPECT_GE(shown.size() - 3, ellipsis) << "the back is no shorter: " << line;
    }
  }
}

}  // namespace
}  // namespace swapdoc::host
