#include "services/text/text_store.h"

#include <gtest/gtest.h>

#include <string>

#include "services/errors/run_error.h"
#include "services/text/text_value.h"

namespace swapdoc {
namespace {

int errorOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const RunError& error) {
    return error.number();
  }
  return 0;
}

TEST(TextStore, ChargesEachValueItsLengthRoundedUpToEvenPlusTwo) {
  EXPECT_EQ(TextStore::chargeFor(0), 2u);
  EXPECT_EQ(TextStore::chargeFor(1), 4u);
  EXPECT_EQ(TextStore::chargeFor(2), 4u);
  EXPECT_EQ(TextStore::chargeFor(3), 6u);
  EXPECT_EQ(TextStore::chargeFor(32767), 32770u);
}

// Growing a line needs the old and the new line at once, so a line grown a
// byte at a time stops a little over 30,000 bytes, never far below.
TEST(TextStore, ALineGrownByteByByteFailsALittleOverThirtyThousand) {
  TextStore store;
  TextValue line(store);
  std::size_t reached = 0;
  const int error = errorOf([&] {
    for (;;) {
      line.append('x');
      reached = line.length();
    }
  });
  EXPECT_EQ(error, errors::OUT_OF_STRING_SPACE);
  EXPECT_GT(reached, 30000u);
  EXPECT_LT(reached, 30600u);
  EXPECT_EQ(line.length(), reached) << "the failed append leaves the line as it was";
}

TEST(TextStore, AJoinIsBuiltWhileItsSourcesExist) {
  TextStore store(100);
  const TextValue a(store, std::string(20, 'a'));  // 22
  const TextValue b(store, std::string(20, 'b'));  // 22
  // 44 in use; the 40-byte join needs 42 more: 86 fits, 100 - 86 = 14 is left.
  const TextValue joined = a + b;
  EXPECT_EQ(store.used(), 86u);
  EXPECT_EQ(errorOf([&] { const TextValue again = a + b; }), errors::OUT_OF_STRING_SPACE);
}

TEST(TextStore, ChannelRecordsAreCarvedOnceAndReused) {
  TextStore store(500);
  store.takeChannelRecord();
  store.takeChannelRecord();
  EXPECT_EQ(store.used(), 388u);
  store.giveChannelRecord();
  store.giveChannelRecord();
  EXPECT_EQ(store.used(), 388u) << "a record stays carved after its channel is closed";
  store.takeChannelRecord();
  store.takeChannelRecord();
  EXPECT_EQ(store.channelRecordsCarved(), 2u);
  EXPECT_EQ(errorOf([&] { store.takeChannelRecord(); }), errors::OUT_OF_MEMORY);
}

TEST(TextStore, NoRoomForAValueRaisesOutOfStringSpace) {
  TextStore store(10);
  const TextValue fits(store, "123456");  // 8
  EXPECT_EQ(errorOf([&] { const TextValue more(store, "1"); }), errors::OUT_OF_STRING_SPACE);
  EXPECT_EQ(store.used(), 8u);
}

}  // namespace
}  // namespace swapdoc
