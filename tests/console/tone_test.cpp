/*
 * Checks the console's sounds, and what it leaves behind when a run ends or is broken off, against
 * a harness that records tones, sleeps and refreshes. A tone does not hold up the program, but the
 * next one waits until it has ended, and that wait shows as a sleep on the harness's clock. With
 * keys from a script the waits go and the tones stay. A pending break leaves the beep as a
 * BreakStop.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "services/console/break_stop.h"
#include "support/console_harness.h"

namespace swapdoc {
namespace {

using namespace std::chrono_literals;
using testing::ConsoleHarness;

TEST(Beep, StartsAn800HzToneAndReturnsAtOnce) {
  ConsoleHarness h;
  const Microseconds before = h.clock.now();
  h.console.beep();
  ASSERT_EQ(h.speaker.tones().size(), 1u);
  EXPECT_EQ(h.speaker.tones()[0].frequency, 800);
  EXPECT_EQ(h.speaker.tones()[0].duration, 220ms);
  EXPECT_EQ(h.clock.now(), before) << "the program goes on while the tone sounds";
  EXPECT_GE(h.display.refreshes(), 1) << "the screen is shown before the tone";
}

TEST(Beep, TwoBeepsInARowAreTwoTonesTheSecondWaiting) {
  ConsoleHarness h;
  h.console.beep();
  // Only 100 of the first tone's 220 ms have passed, so the second beep has 120 ms left to wait.
  h.clock.advance(100ms);
  h.console.beep();
  ASSERT_EQ(h.speaker.tones().size(), 2u);
  EXPECT_EQ(h.speaker.tones()[1].startedAt - h.speaker.tones()[0].startedAt, 220ms);
}

TEST(Beep, NoWaitOnceTheToneHasEnded) {
  ConsoleHarness h;
  h.console.beep();
  h.clock.advance(300ms);
  h.console.beep();
  EXPECT_TRUE(h.clock.sleeps().empty());
}

TEST(Beep, APendingBreakStopsBeforeTheToneAfterTheWait) {
  ConsoleHarness h;
  h.console.beep();
  // Set after the first beep, so that one has sounded and only the second call meets the flag.
  h.keys.setBreakFlag();
  EXPECT_THROW(h.console.beep(), BreakStop);
  EXPECT_EQ(h.speaker.tones().size(), 1u);
  ASSERT_EQ(h.clock.sleeps().size(), 1u) << "the earlier tone is waited for first";
  EXPECT_FALSE(h.keys.takeBreakFlag()) << "the beep cleared the flag";
}

TEST(RefusalSound, TwoShortTonesHighThenLow) {
  ConsoleHarness h;
  h.console.beep();
  h.console.refusalSound();
  // Index 0 is the beep; the refusal's tones follow at 220 ms and 220 + 55 = 275 ms after it.
  const auto& tones = h.speaker.tones();
  ASSERT_EQ(tones.size(), 3u);
  EXPECT_EQ(tones[1].frequency, 1000);
  EXPECT_EQ(tones[1].duration, 55ms);
  EXPECT_EQ(tones[1].startedAt - tones[0].startedAt, 220ms) << "waits for the beep";
  EXPECT_EQ(tones[2].frequency, 500);
  EXPECT_EQ(tones[2].startedAt - tones[1].startedAt, 55ms);
}

// Keys from a script are typed by no one: every tone still starts, in the
// same order and as long as ever, but none waits for the one before, and a
// pending break still stops the beep before its tone.
TEST(Tones, WithKeysFromAScriptNoneWaits) {
  ConsoleHarness h;
  h.keys.setFromScript();
  const Microseconds before = h.clock.now();
  h.console.beep();
  h.console.refusalSound();
  h.console.refusalSound();
  h.console.beep();
  EXPECT_TRUE(h.clock.sleeps().empty());
  EXPECT_EQ(h.clock.now(), before);
  std::vector<std::pair<int, Microseconds>> sounded;
  for (const auto& tone : h.speaker.tones()) sounded.emplace_back(tone.frequency, tone.duration);
  const std::vector<std::pair<int, Microseconds>> expected{
      {800, 220ms}, {1000, 55ms}, {500, 55ms}, {1000, 55ms}, {500, 55ms}, {800, 220ms}};
  EXPECT_EQ(sounded, expected);
  // Four calls make six tones: the refresh is counted by call, not by tone.
  EXPECT_GE(h.display.refreshes(), 4) << "the screen is shown before every sound";

  h.keys.setBreakFlag();
  EXPECT_THROW(h.console.beep(), BreakStop);
  EXPECT_EQ(h.speaker.tones().size(), expected.size());
}

TEST(EndProgram, StopsASoundingTone) {
  ConsoleHarness h;
  testing::NoChannels channels;
  h.console.beep();
  // The clock has not moved since the beep, so its tone is still sounding here.
  h.console.endProgram(channels, 920, RunEnd::Exit);
  EXPECT_EQ(h.speaker.stops(), 1);
}

TEST(Break, ARowEndThenBreakThenTheEnd) {
  ConsoleHarness h;
  testing::NoChannels channels;
  // Leaves the text's row unfinished, so the break has to end that row before it can print on one
  // of its own.
  h.console.printText("Select:12");
  EXPECT_EQ(h.console.stopOnBreak(channels, 915), 130);
  EXPECT_EQ(h.row(1), "Select:12");
  EXPECT_EQ(h.row(2), "*Break*");
  EXPECT_EQ(h.cursor(), std::make_pair(3, 1));
  EXPECT_EQ(channels.closes, 1);
}

}  // namespace
}  // namespace swapdoc
