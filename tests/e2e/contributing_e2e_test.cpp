// What CONTRIBUTING.md points a newcomer to is there: the files and folders
// it names, the make targets it shows, and a test for every ctest filter of
// its examples.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "e2e_support.h"

namespace swapdoc::testing {
namespace {

std::string contributing() {
  std::ifstream in(SWAPDOC_SOURCE_DIR "/CONTRIBUTING.md");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every match of `pattern`'s first group in the text.
std::set<std::string> found(const std::string& text, const std::string& pattern) {
  std::set<std::string> all;
  const std::regex expression(pattern);
  for (auto at = std::sregex_iterator(text.begin(), text.end(), expression);
       at != std::sregex_iterator(); ++at) {
    all.insert((*at)[1].str());
  }
  return all;
}

TEST(Contributing, TheFilesItNamesAreThere) {
  const std::string text = contributing();
  ASSERT_FALSE(text.empty());
  // Paths in backticks under the project's own folders, NAME placeholders
  // aside.
  const std::set<std::string> paths = found(
      text,
      R"(`((?:src|tests|fuzz|bench|doc|tools)/[A-Za-z0-9_./]*|[A-Z][A-Za-z]*\.md|Makefile)`)");
  EXPECT_GT(paths.size(), 10u);
  for (const std::string& path : paths) {
    if (path.find("NAME") != std::string::npos) continue;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(SWAPDOC_SOURCE_DIR) / path)) << path;
  }
}

TEST(Contributing, TheMakeTargetsItShowsAreTheMakefiles) {
  std::ifstream in(SWAPDOC_SOURCE_DIR "/Makefile");
  std::set<std::string> targets;
  for (std::string line; std::getline(in, line);) {
    std::smatch rule;
    if (std::regex_search(line, rule, std::regex(R"(^([a-z][a-z-]*):)"))) targets.insert(rule[1]);
  }
  // In code: a line of an example or words in backticks.
  const std::set<std::string> shown = found(contributing(), R"((?:\n {4,}|`)make ([a-z][a-z-]*))");
  EXPECT_GT(shown.size(), 5u);
  for (const std::string& target : shown) EXPECT_EQ(targets.count(target), 1u) << target;
}

// Each example filter picks at least one test of this tree (the fuzz
// tree's names are those of fuzz/CMakeLists.txt, checked above).
TEST(Contributing, EachCtestFilterOfItsExamplesFindsTests) {
  const std::set<std::string> filters =
      found(contributing(), R"(ctest --test-dir build -R '([^']+)')");
  ASSERT_GE(filters.size(), 3u);
  TemporaryDirectory scratch;
  for (const std::string& filter : filters) {
    const std::string listed = scratch.file("listed").string();
    ASSERT_EQ(runShell("ctest --test-dir " + shellQuoted(SWAPDOC_BUILD_DIR) + " -N -R " +
                       shellQuoted(filter) + " > " + shellQuoted(listed)),
              0);
    std::smatch total;
    const std::string list = scratch.read("listed");
    ASSERT_TRUE(std::regex_search(list, total, std::regex(R"(Total Tests: ([0-9]+))"))) << list;
    EXPECT_GT(std::stoi(total[1]), 0) << filter;
  }
}

}  // namespace
}  // namespace swapdoc::testing
