#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flow/command_line/arguments.h"
#include "flow/command_line/file_task.h"
#include "flow/command_line/name_list.h"
#include "flow/command_line/output_claims.h"
#include "services/files/host_paths.h"

namespace swapdoc {

// The FILEs of a command line as tasks, one at a time and only as far as
// they are asked for: the FILEs named, the names of a --files0-from list
// (read as it goes), and under -r the regular files below each directory,
// walked depth first in the order of their names' bytes, without following
// a symbolic link below the FILE. Under -d a tree keeps its paths below
// DIR, the directory's own name first, as `cp -r` keeps them; DIR itself
// is never walked. A FILE named whose output names another FILE, or the
// output of an earlier one, is refused in its task; a file of a walk
// claims its output when it is taken.
class TaskSource {
 public:
  // The FILEs named claim their outputs in `claims` as they are given.
  TaskSource(const Invocation& invocation, HostPaths& paths, OutputClaims& claims);
  ~TaskSource();
  TaskSource(const TaskSource&) = delete;
  TaskSource& operator=(const TaskSource&) = delete;

  // The next task, or nothing once there are no more.
  std::optional<FileTask> next();
  // Whether any FILE is a directory walked, or a list read: a run of many
  // files however few are found.
  bool manyFiles() const { return walked_ || invocation_.filesFrom.has_value(); }

 private:
  struct Directory;

  std::optional<std::string> nextNamed();
  std::optional<FileTask> fromTree();
  std::optional<FileTask> enter(const std::string& path, const std::optional<std::string>& output);
  FileTask named(const std::string& file);
  FileTask found(const std::string& path, const std::string& name,
                 const std::optional<std::string>& outputDirectory);
  FileTask failed(const std::string& path, const std::string& words);
  void claim(FileTask& task);

  const Invocation& invocation_;
  HostPaths& paths_;
  std::size_t nextFile_ = 0;
  std::unique_ptr<NameList> list_;
  std::vector<Directory> trees_;
  std::optional<FileIdentity> outputDirectory_;
  bool walked_ = false;
  OutputClaims& claims_;
};

}  // namespace swapdoc
