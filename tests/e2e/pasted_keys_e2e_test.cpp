// Keys pasted into the dialogue on a terminal: they come at once, and a
// paste past an answer's 255 characters rings once rather than waiting out
// a refusal for every key.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "e2e_support.h"
#include "pty_run.h"

namespace swapdoc::testing {
namespace {

TEST(PastedKeys, APastePastTheLimitRingsOnceAndIsTakenAtOnce) {
  PtyRun run;
  // Written to the terminal in one go, as a paste arrives: a name of 555
  // characters (no such file), then an empty answer and the menu's exit.
  run.keys = "1\r" + std::string(555, 'p') + "\r\rx\r";
  const PtyRun::Result result = run.run();
  EXPECT_EQ(result.status, 0);
  const std::string& sent = result.terminal;
  EXPECT_NE(sent.find("Filespec Error"), std::string::npos);
  // The paste's refusals ring once, its last key's once more, and the
  // trap's beep: not 600 times, each waited out.
  const auto bells = std::count(sent.begin(), sent.end(), '\a');
  EXPECT_GE(bells, 1);
  EXPECT_LE(bells, 4);
}

}  // namespace
}  // namespace swapdoc::testing
