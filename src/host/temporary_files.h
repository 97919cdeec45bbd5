#pragma once

#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/run_ending.h"

namespace swapdoc::host {

// The two ways a file is made that no name shows while it is written: the
// outputs beside their names and the scratch files of a conversion.
//
// A temporary that stands by name says whose it is: the output it stands
// for, ".swapdoc-OUTPUT.XXXXXX" beside it (OUTPUT cut to fit a file name),
// or ".swapdoc-XXXXXX" for a scratch file, which is removed as soon as it is
// open. The run that writes one holds a lock on it, so that another run can
// tell a temporary at work from one whose run was killed.

// An unnamed file (O_TMPFILE) in `directory`, mode 0600, opened with
// `access` (O_WRONLY or O_RDWR); -1 where the file system has none.
// Raises PathError for any other fault.
int openUnnamedIn(const std::string& directory, int access);

// A new file "DIR/.swapdoc-[OWNER.]XXXXXX", mode 0600, opened with
// `access`; its name is in `name` and known to the run's ending as standing
// there. Raises PathError.
int openNamedIn(const std::string& directory, std::string_view owner, ending::TemporaryName& name,
                int access);

// "DIR/.swapdoc-[OWNER.]XXXXXX" with six random letters and digits into
// `name`, of TemporaryName::SIZE bytes. Raises PathError when the name is
// too long.
void makeTemporaryName(const std::string& directory, std::string_view owner, char* name);

// What killed runs left beside the outputs of this run. Each directory is
// read once, when the run first makes an output there, so that a run over
// thousands of files does not read its directory thousands of times.
class Leftovers {
 public:
  // What was changed before `since` (the run's start) and is held by no run
  // is a killed run's.
  explicit Leftovers(const timespec& since) : since_(since) {}

  // Removes from `directory` what killed runs left of `owner`'s
  // temporaries: each regular file of its temporaries' names, older than
  // the run, that no run holds locked. What cannot be removed stays,
  // unmentioned: it is no worse than before.
  void removeFor(const std::string& directory, std::string_view owner);

 private:
  timespec since_;
  std::mutex mutex_;
  // By directory, the names of temporaries of outputs found there.
  std::map<std::string, std::vector<std::string>> found_;
};

// Tells the user on standard error that a temporary stands at `path`
// because it could not be removed, with the host's `reason` where there is
// one. Safe in a signal handler.
void sayLeftBehind(const char* path, const char* reason) noexcept;

}  // namespace swapdoc::host
