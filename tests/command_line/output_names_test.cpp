#include "flow/command_line/output_names.h"

#include <gtest/gtest.h>

namespace swapdoc {
namespace {

TEST(OutputNames, TheLastExtensionIsReplacedInTheCaseOfTheOldOne) {
  const std::tuple<const char*, Direction, const char*> cases[] = {
      {"memo.ws", Direction::ToDos, "memo.txt"},
      {"LETTER.TXT", Direction::ToWordStar, "LETTER.WS"},
      {"notes", Direction::ToWordStar, "notes.ws"},
      {"NOTES", Direction::ToDos, "NOTES.TXT"},
      {"Report.Doc", Direction::ToWordStar, "Report.WS"},
      {"Report.doc", Direction::ToWordStar, "Report.ws"},
      {"DURBIN_TST.ws", Direction::ToDos, "DURBIN_TST.txt"},
      {"a.tar.gz", Direction::ToDos, "a.tar.txt"},
      {"memo.txt", Direction::ToWordStar, "memo.ws"},
      {"memo.ws", Direction::ToWordStar, "memo.ws"},
      // An extension without letters leaves the case to the whole name.
      {"CHAPTER.001", Direction::ToDos, "CHAPTER.TXT"},
      {"chapter.001", Direction::ToDos, "chapter.txt"},
      {"NOTES.", Direction::ToDos, "NOTES.TXT"},
      // A leading dot starts no extension.
      {".profile", Direction::ToWordStar, ".profile.ws"},
      {"caf\xc3\xa9.WS", Direction::ToDos, "caf\xc3\xa9.TXT"},
      // Markdown by the same rule.
      {"MEMO.WS", Direction::ToMarkdown, "MEMO.MD"},
      {"memo.ws", Direction::ToMarkdown, "memo.md"},
      {"Memo.Ws", Direction::ToMarkdown, "Memo.MD"},
      {"CHAP.001", Direction::ToMarkdown, "CHAP.MD"},
      {"notes", Direction::ToMarkdown, "notes.md"},
  };
  for (const auto& [name, direction, output] : cases) {
    EXPECT_EQ(outputNameFor(name, direction), output) << name;
  }
}

TEST(OutputNames, BesideTheFileOrInTheDirectory) {
  const std::tuple<const char*, std::optional<std::string>, const char*> cases[] = {
      {"memo.ws", std::nullopt, "memo.txt"},
      {"archive/old.v2/memo.ws", std::nullopt, "archive/old.v2/memo.txt"},
      {"/abs/MEMO", std::nullopt, "/abs/MEMO.TXT"},
      {"archive/memo.ws", "text", "text/memo.txt"},
      {"archive/memo.ws", "text/", "text/memo.txt"},
      {"memo.ws", "/", "/memo.txt"},
  };
  for (const auto& [file, directory, output] : cases) {
    EXPECT_EQ(outputPathFor(file, Direction::ToDos, directory), output) << file;
  }
}

}  // namespace
}  // namespace swapdoc
