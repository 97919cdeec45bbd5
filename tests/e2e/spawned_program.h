#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace swapdoc::testing {

// The swapdoc binary started by posix_spawn in `directory` with
// `arguments`: standard input /dev/null, standard output and error the
// files "stdout" and "stderr" there, every signal at its default, and the
// `blocked` signals blocked, as a parent may leave them. Its wait status is
// the one waitpid gives, so that an end by a signal can be told from an
// exit with the same number.
class SpawnedProgram {
 public:
  SpawnedProgram(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                 const std::vector<int>& blocked = {});
  ~SpawnedProgram();
  SpawnedProgram(const SpawnedProgram&) = delete;
  SpawnedProgram& operator=(const SpawnedProgram&) = delete;

  int pid() const { return pid_; }
  void signal(int number);
  // The raw wait status once it has ended; nothing after the timeout.
  std::optional<int> wait(std::chrono::milliseconds timeout = std::chrono::seconds(20));

 private:
  int pid_ = -1;
  std::optional<int> status_;
};

}  // namespace swapdoc::testing
