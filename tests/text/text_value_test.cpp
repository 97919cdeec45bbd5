#include "services/text/text_value.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "services/errors/run_error.h"

namespace swapdoc {
namespace {

struct Edge {
  const char* name;
  std::function<std::string(TextStore&)> operation;
  std::string expected;  // the bytes, or "error N"
};

std::string outcome(const Edge& edge) {
  TextStore store;
  try {
    return edge.operation(store);
  } catch (const RunError& error) {
    return "error " + std::to_string(error.number());
  }
}

std::string text(const TextValue& value) {
  return std::string(value.bytes());
}

TEST(TextValue, OperationsAndTheirEdges) {
  const Edge edges[] = {
      {"first code of the empty text",
       [](TextStore& s) { return std::to_string(TextValue(s).firstCode()); }, "error 5"},
      {"first code is unsigned",
       [](TextStore& s) { return std::to_string(TextValue(s, "\xff").firstCode()); }, "255"},
      {"text of code 0", [](TextStore& s) { return text(TextValue::fromCode(s, 0)); },
       std::string(1, '\0')},
      {"text of code 256", [](TextStore& s) { return text(TextValue::fromCode(s, 256)); },
       "error 5"},
      {"text of code -1", [](TextStore& s) { return text(TextValue::fromCode(s, -1)); }, "error 5"},
      {"left -1", [](TextStore& s) { return text(TextValue(s, "abc").left(-1)); }, "error 5"},
      {"left 0", [](TextStore& s) { return text(TextValue(s, "abc").left(0)); }, ""},
      {"left beyond the length", [](TextStore& s) { return text(TextValue(s, "abc").left(9)); },
       "abc"},
      {"right 2", [](TextStore& s) { return text(TextValue(s, "abc").right(2)); }, "bc"},
      {"right -1", [](TextStore& s) { return text(TextValue(s, "abc").right(-1)); }, "error 5"},
      {"right beyond the length", [](TextStore& s) { return text(TextValue(s, "abc").right(4)); },
       "abc"},
      {"mid from 0", [](TextStore& s) { return text(TextValue(s, "abc").mid(0, 1)); }, "error 5"},
      {"mid beyond the length", [](TextStore& s) { return text(TextValue(s, "abc").mid(4, 1)); },
       ""},
      {"mid cut to what is there", [](TextStore& s) { return text(TextValue(s, "abc").mid(2, 9)); },
       "bc"},
      {"mid negative count", [](TextStore& s) { return text(TextValue(s, "abc").mid(1, -1)); },
       "error 5"},
      {"find", [](TextStore& s) { return std::to_string(TextValue(s, "abcbc").find("bc")); }, "2"},
      {"find absent", [](TextStore& s) { return std::to_string(TextValue(s, "abc").find("x")); },
       "0"},
      {"find the empty text",
       [](TextStore& s) { return std::to_string(TextValue(s, "abc").find("")); }, "0"},
      {"overwrite within",
       [](TextStore& s) {
         TextValue v(s, "abcd");
         v.overwrite(2, "XY", 5);
         return text(v);
       },
       "aXYd"},
      {"overwrite cut at the end",
       [](TextStore& s) {
         TextValue v(s, "abc");
         v.overwrite(3, "XYZ", 3);
         return text(v);
       },
       "abX"},
      {"overwrite at most n",
       [](TextStore& s) {
         TextValue v(s, "abc");
         v.overwrite(1, "XYZ", 1);
         return text(v);
       },
       "Xbc"},
      {"overwrite from 0",
       [](TextStore& s) {
         TextValue v(s, "abc");
         v.overwrite(0, "X", 1);
         return text(v);
       },
       "error 5"},
      {"overwrite beyond the length",
       [](TextStore& s) {
         TextValue v(s, "abc");
         v.overwrite(4, "X", 1);
         return text(v);
       },
       "error 5"},
      {"overwrite negative count",
       [](TextStore& s) {
         TextValue v(s, "abc");
         v.overwrite(1, "X", -1);
         return text(v);
       },
       "error 5"},
      {"join", [](TextStore& s) { return text(TextValue(s, "ab") + TextValue(s, "c")); }, "abc"},
      {"join up to 32767 bytes",
       [](TextStore&) {
         TextStore big(100000);
         return std::to_string(
             (TextValue(big, std::string(32766, 'a')) + TextValue(big, "b")).length());
       },
       "32767"},
      {"join beyond 32767 bytes",
       [](TextStore&) {
         TextStore big(100000);
         return text(TextValue(big, std::string(32767, 'a')) + TextValue(big, "b"));
       },
       "error 5"},
  };
  for (const Edge& edge : edges) EXPECT_EQ(outcome(edge), edge.expected) << edge.name;
}

TEST(TextValue, OrderIsUnsignedAndTheShorterBeginningComesFirst) {
  TextStore store;
  EXPECT_LT(TextValue(store, "a"), TextValue(store, "\x80"));
  EXPECT_LT(TextValue(store, "ab"), TextValue(store, "abc"));
  EXPECT_LT(TextValue(store, ""), TextValue(store, std::string_view("\0", 1)));
  EXPECT_GT(TextValue(store, "b"), TextValue(store, "abc"));
  EXPECT_EQ(TextValue(store, "ab"), TextValue(store, "ab"));
  EXPECT_NE(TextValue(store, "ab"), TextValue(store, "ab "));
}

TEST(TextValue, EveryValueHoldsItsShareWhileItExists) {
  TextStore store;
  {
    const TextValue three(store, "abc");
    EXPECT_EQ(store.used(), 6u);  // 3 rounded up to 4, plus 2
    const TextValue copy = three;
    EXPECT_EQ(store.used(), 12u);
    TextValue moved = TextValue(store, "de");
    EXPECT_EQ(store.used(), 16u);
    moved.clear();
    EXPECT_EQ(store.used(), 14u);
  }
  EXPECT_EQ(store.used(), 0u);
}

}  // namespace
}  // namespace swapdoc
