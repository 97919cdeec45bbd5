#include "services/console/keyboard_answers.h"

#include <gtest/gtest.h>

#include "services/console/answer_item.h"
#include "support/console_harness.h"

namespace swapdoc {
namespace {

using testing::ConsoleHarness;

TEST(AnswerItem, CutRules) {
  const std::pair<const char*, std::optional<std::string_view>> cases[] = {
      {"", ""},
      {"   ", ""},
      {"abc", "abc"},
      {"  x  ", "x"},
      {"a b", "a b"},
      {"a,b", std::nullopt},
      {",", std::nullopt},
      {"a,", std::nullopt},
      {"\"x\"", "x"},
      {"\"a, b \"", "a, b "},
      {"  \"q\"   ", "q"},
      {"\"open", "open"},
      {"\"a\"b", std::nullopt},
      {"\"a\",", std::nullopt},
      {"a\"b", "a\"b"},
      {"\tx", "\tx"},
  };
  for (const auto& [answer, item] : cases) EXPECT_EQ(cutAnswerItem(answer), item) << answer;
}

TEST(PromptInput, ThePromptAsItIsAndTheAnswerRightBehindIt) {
  ConsoleHarness h;
  TextStore store;
  KeyboardAnswers answers(h.console, store);
  h.keys.type("c.txt\n");
  EXPECT_EQ(answers.promptInput("file to convert:"), "c.txt");
  EXPECT_EQ(h.row(1), "file to convert:c.txt");
  EXPECT_EQ(h.cursor(), std::make_pair(2, 1));
}

TEST(PromptInput, EnterAloneIsTheEmptyAnswer) {
  ConsoleHarness h;
  TextStore store;
  KeyboardAnswers answers(h.console, store);
  h.keys.type("\n");
  EXPECT_EQ(answers.promptInput("q:"), "");
  EXPECT_EQ(h.row(2), "");
  EXPECT_EQ(h.cursor(), std::make_pair(2, 1));
}

TEST(PromptInput, ARefusedAnswerIsAskedAgainBelowRedoFromStart) {
  ConsoleHarness h;
  TextStore store;
  KeyboardAnswers answers(h.console, store);
  h.keys.type("a,b\n\"x\"y\n  ok \n");
  EXPECT_EQ(answers.promptInput("q:"), "ok");
  EXPECT_EQ(h.row(1), "q:a,b");
  EXPECT_EQ(h.row(2), "?Redo from start");
  EXPECT_EQ(h.row(3), "q:\"x\"y");
  EXPECT_EQ(h.row(4), "?Redo from start");
  EXPECT_EQ(h.row(5), "q:  ok");
}

TEST(PromptInput, ThePromptGoesByTheCharacterRuleWithoutTheTextRule) {
  ConsoleHarness h(40);
  TextStore store;
  KeyboardAnswers answers(h.console, store);
  h.console.printText(std::string(30, '-'));
  h.keys.type("y\n");
  answers.promptInput("Strip or Retain dot commands (s/r):");
  EXPECT_EQ(h.row(1), std::string(30, '-') + "Strip or R");
  EXPECT_EQ(h.row(2), "etain dot commands (s/r):y");
}

TEST(PromptInput, TheRowEndComesFromTheRowOfTheEditingCursor) {
  ConsoleHarness h(40);
  TextStore store;
  KeyboardAnswers answers(h.console, store);
  h.keys.type(std::string(50, 'a') + ",");
  for (int i = 0; i < 45; ++i) h.keys.press(ExtendedKey::Left);
  h.keys.type("\nok\n");
  EXPECT_EQ(answers.promptInput(""), "ok");
  EXPECT_EQ(h.row(2), "?Redo from start") << "over the rest of the long answer";
}

TEST(PromptInput, AnErrorWhileTheAnswerIsTakenShowsOverflowAndAsksAgain) {
  ConsoleHarness h;
  TextStore store(40);
  const TextValue filling(store, std::string(30, 'f'));  // leaves 8 bytes
  KeyboardAnswers answers(h.console, store);
  h.keys.type("too long\nok\n");
  EXPECT_EQ(answers.promptInput("q:"), "ok");
  EXPECT_EQ(h.row(1), "q:too long");
  EXPECT_EQ(h.row(2), "Overflow");
  EXPECT_EQ(h.row(3), "?Redo from start");
  EXPECT_EQ(h.row(4), "q:ok");
}

}  // namespace
}  // namespace swapdoc
