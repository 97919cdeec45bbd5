// Built into every test program: whatever a test started and did not end
// is ended when the test program ends (under ctest, after each test), and
// fails the test, named. The program marks its environment at start-up, so
// that everything it starts, through any number of shells, tmux servers and
// panes, inherits the mark.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include <unistd.h>

#include "support/processes.h"

namespace swapdoc::testing {
namespace {

constexpr const char* MARK = "SWAPDOC_TEST_PROGRAM";

std::string markProgram() {
  std::random_device random;
  const std::string value = std::to_string(::getpid()) + "-" + std::to_string(random());
  ::setenv(MARK, value.c_str(), 1);
  return std::string(MARK) + "=" + value;
}

class NoProcessLeft : public ::testing::Environment {
 public:
  void TearDown() override {
    for (const std::string& process : endMarked(entry_)) {
      ADD_FAILURE() << "still running after the test, now ended: " << process;
    }
  }

 private:
  const std::string entry_ = markProgram();
};

[[maybe_unused]] ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new NoProcessLeft);

}  // namespace
}  // namespace swapdoc::testing
