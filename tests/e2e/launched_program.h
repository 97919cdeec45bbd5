#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace swapdoc::testing {

// The swapdoc binary started straight from the test, not through a shell: in
// `directory`, with `arguments`, standard input a pipe the test writes,
// standard error a file, every signal at its default but the `ignored` ones,
// which it starts with ignored, as nohup or `trap '' HUP` would leave them.
class LaunchedProgram {
 public:
  LaunchedProgram(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                  const std::vector<int>& ignored = {});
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

 private:
  bool inSignalMask(const std::string& field, int number) const;

  int pid_ = -1;
  int input_ = -1;
  std::optional<int> status_;
};

}  // namespace swapdoc::testing
