#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace swapdoc::testing {

// How the program is started, as a parent may leave it: what its standard
// input is, whether its standard output is kept, and the signals it starts
// with ignored (as nohup or `trap '' HUP` leave them) or blocked. Every other
// signal starts at its default.
struct Launch {
  // A pipe the test writes, or /dev/null.
  bool pipedInput = true;
  // Standard output to the file "stdout" in the directory, or /dev/null.
  bool keptOutput = false;
  std::vector<int> ignored;
  std::vector<int> blocked;
};

// The swapdoc binary started straight from the test, not through a shell, in
// a process group of its own: in `directory`, with `arguments`, standard
// error the file "stderr" there, as `launch` says for the rest.
class LaunchedProgram {
 public:
  LaunchedProgram(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                  Launch launch = {});
  ~LaunchedProgram();
  LaunchedProgram(const LaunchedProgram&) = delete;
  LaunchedProgram& operator=(const LaunchedProgram&) = delete;

  // Writes all of `bytes` to its standard input, however long it takes the
  // program to read them.
  void feed(const std::string& bytes);
  // Closes its standard input: the end of its input.
  void endInput();
  void signal(int number);
  int pid() const { return pid_; }
  // Whether the kernel shows `number` ignored, and caught, by the process.
  bool ignores(int number) const;
  bool catches(int number) const;
  // The exit status once it has ended, 128 + n after signal n.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // The status as waitpid gives it once it has ended, so that an end by a
  // signal can be told from an exit with the same number.
  std::optional<int> waitStatus(std::chrono::milliseconds timeout = std::chrono::seconds(20));

 private:
  bool inSignalMask(const std::string& field, int number) const;

  int pid_ = -1;
  int input_ = -1;
  std::optional<int> status_;
};

}  // namespace swapdoc::testing
