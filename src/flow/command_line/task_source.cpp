#include "flow/command_line/task_source.h"

#include "flow/command_line/name_list.h"
#include "flow/command_line/output_names.h"
#include "flow/command_line/shown_names.h"

namespace swapdoc {

namespace {

std::string joined(const std::string& directory, const std::string& name) {
  return directory.empty() || directory.back() == '/' ? directory + name : directory + "/" + name;
}

// The name a directory keeps below DIR: its last, as `cp -r` keeps it;
// none for ".", ".." or the root, whose files go straight into DIR.
std::string ownName(const std::string& directory) {
  std::string normal = lexicallyNormal(directory);
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  const std::string name = normal.substr(normal.rfind('/') + 1);
  return name == "." || name == ".." || name.empty() ? std::string() : name;
}

}  // namespace

// A directory being walked: its entries, listed at once when it is
// entered, and where the outputs of its files go under -d.
struct TaskSource::Directory {
  std::string path;
  std::optional<std::string> output;
  std::vector<DirectoryEntry> entries;
  std::size_t next = 0;
};

TaskSource::TaskSource(const Invocation& invocation, HostPaths& paths, OutputClaims& claims)
    : invocation_(invocation), paths_(paths), claims_(claims) {
  if (invocation.filesFrom) {
    list_ = std::make_unique<NameList>(*invocation.filesFrom, paths);
  } else {
    // The FILEs named are all known at once: none may be another's output.
    for (const std::string& file : invocation.files) {
      if (file != "-") claims_.addInput(file);
    }
  }
  if (invocation.outputDirectory) {
    if (const std::optional<PathStatus> status = paths.statusOf(*invocation.outputDirectory)) {
      outputDirectory_ = status->identity;
    }
  }
}

TaskSource::~TaskSource() = default;

std::optional<FileTask> TaskSource::next() {
  for (;;) {
    if (std::optional<FileTask> task = fromTree()) return task;
    if (!trees_.empty()) continue;
    std::optional<std::string> file;
    try {
      file = nextNamed();
    } catch (const PathError& error) {
      return failed(list_->shown(), error.what());
    }
    if (!file) return std::nullopt;
    if (list_ && file->empty()) return failed(list_->shown(), "invalid zero-length file name");
    if (invocation_.recursive && *file != "-") {
      const std::optional<PathStatus> status = paths_.statusOf(*file);
      if (status && status->kind == PathStatus::Kind::Directory) {
        walked_ = true;
        std::optional<std::string> output;
        if (invocation_.outputDirectory) {
          output = joined(*invocation_.outputDirectory, ownName(*file));
        }
        if (std::optional<FileTask> failure = enter(*file, output)) return failure;
        continue;
      }
    }
    return named(*file);
  }
}

std::optional<std::string> TaskSource::nextNamed() {
  if (list_) return list_->next();
  if (invocation_.files.empty() && nextFile_ == 0) {
    ++nextFile_;
    return std::string("-");
  }
  if (nextFile_ >= invocation_.files.size()) return std::nullopt;
  return invocation_.files[nextFile_++];
}

// The next regular file of the tree being walked, entering the directories
// on the way; nothing once the tree is done.
std::optional<FileTask> TaskSource::fromTree() {
  while (!trees_.empty()) {
    Directory& top = trees_.back();
    if (top.next == top.entries.size()) {
      trees_.pop_back();
      continue;
    }
    const DirectoryEntry entry = top.entries[top.next++];
    const std::string path = joined(top.path, entry.name);
    if (entry.kind == PathStatus::Kind::RegularFile) return found(path, entry.name, top.output);
    // Symbolic links are not followed, and only files are converted.
    if (entry.kind != PathStatus::Kind::Directory || entry.identity == outputDirectory_) continue;
    std::optional<std::string> output;
    if (top.output) output = joined(*top.output, entry.name);
    if (std::optional<FileTask> failure = enter(path, output)) return failure;
  }
  return std::nullopt;
}

// Lists a directory to walk it; a directory that cannot be read is a task
// that failed, and the walk goes on beside it.
std::optional<FileTask> TaskSource::enter(const std::string& path,
                                          const std::optional<std::string>& output) {
  Directory directory{path, output, {}, 0};
  try {
    directory.entries = paths_.listDirectory(path);
  } catch (const PathError& error) {
    return failed(path, error.what());
  }
  trees_.push_back(std::move(directory));
  return std::nullopt;
}

FileTask TaskSource::named(const std::string& file) {
  FileTask task;
  if (file == "-" && !list_) {
    task.inputName = "standard input";
  } else {
    task.input = file;
    task.inputName = shownName(file);
  }
  if (invocation_.choice.direction == Direction::Info) {
    // Nothing is written but standard output.
  } else if (invocation_.output) {
    if (*invocation_.output != "-") task.output = *invocation_.output;
  } else if (task.input) {
    task.output = outputPathFor(file, invocation_.choice.direction, invocation_.outputDirectory);
  }
  claim(task);
  return task;
}

FileTask TaskSource::found(const std::string& path, const std::string& name,
                           const std::optional<std::string>& outputDirectory) {
  FileTask task;
  task.input = path;
  task.inputName = shownName(path);
  // What --from reads is of no kind info knows: every file is taken.
  task.chosenByKind = !invocation_.all && !invocation_.choice.from;
  task.claimWhenTaken = true;
  if (invocation_.choice.direction != Direction::Info) {
    if (outputDirectory) {
      task.outputDirectory = outputDirectory;
      task.output = joined(*outputDirectory, outputNameFor(name, invocation_.choice.direction));
    } else {
      task.output = outputPathFor(path, invocation_.choice.direction, std::nullopt);
    }
  }
  task.outputName = task.output ? "output " + shownName(*task.output) : "standard output";
  return task;
}

FileTask TaskSource::failed(const std::string& path, const std::string& words) {
  FileTask task;
  task.inputName = shownName(path);
  task.failure = words;
  task.outputName = "standard output";
  return task;
}

// An output that names a FILE, or one output twice, is refused before
// anything is written, so that no conversion depends on another's having
// finished first.
void TaskSource::claim(FileTask& task) {
  task.outputName = task.output ? "output " + shownName(*task.output) : "standard output";
  if (task.output) task.outputRefusal = claims_.claim(task.input, task.inputName, *task.output);
}

}  // namespace swapdoc
