#include <gtest/gtest.h>

#include "services/errors/error_messages.h"
#include "services/errors/run_error.h"
#include "services/errors/trap_state.h"

namespace swapdoc {
namespace {

RunError raisedAt(ErrorNumber number, LineNumber line) {
  RunError error(number);
  error.stampLine(line);
  return error;
}

TEST(ErrorMessages, EveryNumberOfTheTableAndTheFallback) {
  const std::pair<int, const char*> table[] = {
      {5, "Illegal function call"},
      {6, "Overflow"},
      {7, "Out of memory"},
      {14, "Out of string space"},
      {24, "Device Timeout"},
      {25, "Device Fault"},
      {27, "Out of Paper"},
      {52, "Bad file number"},
      {53, "File not found"},
      {54, "Bad file mode"},
      {55, "File already open"},
      {57, "Device I/O Error"},
      {61, "Disk full"},
      {62, "Input past end"},
      {64, "Bad file name"},
      {67, "Too many files"},
      {68, "Device Unavailable"},
      {70, "Disk Write Protect"},
      {71, "Disk not Ready"},
      {72, "Disk Media Error"},
      {1, "Unprintable error"},
      {99, "Unprintable error"},
      {255, "Unprintable error"},
  };
  for (const auto& [number, message] : table) {
    EXPECT_EQ(errorMessage(static_cast<ErrorNumber>(number)), message) << number;
  }
}

TEST(AtLine, TheInnermostStatementStampsItsLine) {
  try {
    atLine(2140, [] { atLine(2195, [] { raiseError(errors::DISK_FULL); }); });
    FAIL();
  } catch (const RunError& error) {
    EXPECT_EQ(error.number(), errors::DISK_FULL);
    EXPECT_EQ(error.line(), 2195);
  }
}

TEST(TrapState, WithoutATrapAnErrorGoesStraightToTheReport) {
  TrapState trap;
  try {
    trap.enter(raisedAt(6, 920));
    FAIL();
  } catch (const UntrappedError& error) {
    EXPECT_EQ(error.number(), 6);
    EXPECT_EQ(error.line(), 920);
  }
}

TEST(TrapState, AnInstalledTrapTakesTheErrorAndResumes) {
  TrapState trap;
  trap.installTrap(9000);
  trap.enter(raisedAt(53, 8015));
  EXPECT_TRUE(trap.handlingError());
  EXPECT_EQ(trap.errorNumber(), 53);
  EXPECT_EQ(trap.errorLine(), 8015);
  trap.resumeAt(8000);
  EXPECT_FALSE(trap.handlingError());
  trap.enter(raisedAt(52, 8015));  // idle again: the next error is taken too
  EXPECT_TRUE(trap.handlingError());
}

TEST(TrapState, ASecondErrorWhileHandlingIsReportedWithItsOwnLine) {
  TrapState trap;
  trap.installTrap(9000);
  trap.enter(raisedAt(53, 8015));
  try {
    trap.enter(raisedAt(61, 9005));
    FAIL();
  } catch (const UntrappedError& error) {
    EXPECT_EQ(error.number(), 61);
    EXPECT_EQ(error.line(), 9005);
  }
}

TEST(TrapState, RemovingTheTrapWhileHandlingReportsTheErrorsOwnLine) {
  TrapState trap;
  trap.installTrap(9000);
  trap.enter(raisedAt(5, 920));
  try {
    trap.removeTrap();
    FAIL();
  } catch (const UntrappedError& error) {
    EXPECT_EQ(error.number(), 5);
    EXPECT_EQ(error.line(), 920);
  }
  EXPECT_FALSE(trap.installed());
}

TEST(TrapState, RemovingAnIdleTrapReportsNothing) {
  TrapState trap;
  trap.installTrap(9000);
  EXPECT_NO_THROW(trap.removeTrap());
  EXPECT_FALSE(trap.installed());
}

}  // namespace
}  // namespace swapdoc
