#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace swapdoc::testing {

// Processes are told apart by an entry in their environment ("NAME=value")
// that every process they start inherits: a test marks what it starts, and
// finds and ends all of it, whatever each one ignores or however it was
// held, and nothing that another test run started.

// The running processes (not zombies) whose environment holds `entry`.
std::vector<int> processesMarked(std::string_view entry);

// "PID STATE COMMAND LINE", for a message.
std::string describeProcess(int pid);

// Ends every process marked with `entry`: each is continued, so that a
// stopped one acts on whatever it was sent to end it, and after `grace`
// what is left is killed with SIGKILL, until no marked process is left.
// Returns the processes it found, described as they were.
std::vector<std::string> endMarked(std::string_view entry,
                                   std::chrono::milliseconds grace = std::chrono::seconds(1));

}  // namespace swapdoc::testing
