#include "flow/command_line/output_names.h"

#include <filesystem>
#include <string>
#include <vector>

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
      // An extension without letters leaves the case to the whole name; one
      // of digits only numbers a version, which keeps it.
      {"CHAPTER.001", Direction::ToDos, "CHAPTER.001.TXT"},
      {"chapter.001", Direction::ToDos, "chapter.001.txt"},
      {"chapter.002", Direction::ToWordStar, "chapter.002.ws"},
      {"Chap.1", Direction::ToDos, "Chap.1.TXT"},
      {"CHAP.1-2", Direction::ToDos, "CHAP.TXT"},
      {"NOTES.", Direction::ToDos, "NOTES.TXT"},
      // A leading dot starts no extension.
      {".profile", Direction::ToWordStar, ".profile.ws"},
      {"caf\xc3\xa9.WS", Direction::ToDos, "caf\xc3\xa9.TXT"},
      // Markdown by the same rule.
      {"MEMO.WS", Direction::ToMarkdown, "MEMO.MD"},
      {"memo.ws", Direction::ToMarkdown, "memo.md"},
      {"Memo.Ws", Direction::ToMarkdown, "Memo.MD"},
      {"CHAP.001", Direction::ToMarkdown, "CHAP.001.MD"},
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

// Every path of up to five names drawn from a few that matter, with and
// without a leading and a trailing slash, normalizes as the C++ library's
// lexical normal form does; but a path of slashes alone, which the library
// keeps as it is and Linux takes for the root, is the root.
TEST(OutputNames, LexicalNormalFormAsTheLibrarysOwn) {
  const std::vector<std::string> names{"a", "b", ".", "..", ""};
  std::vector<std::string> paths;
  std::vector<std::string> shorter{""};
  for (int length = 1; length <= 5; ++length) {
    std::vector<std::string> longer;
    for (const std::string& path : shorter) {
      for (const std::string& name : names)
        longer.push_back(length == 1 ? name : path + "/" + name);
    }
    paths.insert(paths.end(), longer.begin(), longer.end());
    shorter = std::move(longer);
  }
  for (const std::string& path : paths) {
    for (const std::string& spelt : {path, "/" + path, path + "/"}) {
      if (!spelt.empty() && spelt.find_first_not_of('/') == std::string::npos) {
        EXPECT_EQ(lexicallyNormal(spelt), "/");
        continue;
      }
      EXPECT_EQ(lexicallyNormal(spelt), std::filesystem::path(spelt).lexically_normal().string())
          << "'" << spelt << "'";
    }
  }
}

}  // namespace
}  // namespace swapdoc
