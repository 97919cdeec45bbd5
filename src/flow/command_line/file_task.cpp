#include "flow/command_line/file_task.h"

#include <algorithm>

#include "flow/command_line/file_info.h"
#include "flow/command_line/markdown_run.h"
#include "flow/command_line/watched_file.h"
#include "services/errors/error_messages.h"
#include "services/errors/run_error.h"

namespace swapdoc {

namespace {

constexpr std::string_view EXISTS = "already exists (--force replaces it)";

// Why a FILE was not converted, and the name the message gives.
struct Failure {
  std::string name;
  std::string words;
};

bool sameFile(const PathStatus& status, const FileIdentity& identity) {
  return status.kind == PathStatus::Kind::RegularFile && status.identity == identity;
}

class TaskRun {
 public:
  TaskRun(const FileTask& task, const TaskSettings& settings, HostPaths& paths,
          TemporaryFiles& temporaries, std::atomic<std::uint64_t>& bytesRead)
      : task_(task),
        settings_(settings),
        paths_(paths),
        temporaries_(temporaries),
        bytesRead_(bytesRead) {}

  TaskOutcome run() {
    try {
      switch (settings_.choice.direction) {
        case Direction::Info:
          describe();
          break;
        case Direction::ToMarkdown:
          convertToMarkdown();
          break;
        default:
          convert();
          break;
      }
      return {true, {}, warning_, output_};
    } catch (const Failure& failure) {
      return failed(failure);
    } catch (const std::exception& error) {
      return failed(Failure{task_.inputName, error.what()});
    }
  }

 private:
  FileForm form() const { return settings_.linuxText ? FileForm::LinuxText : FileForm::Records; }
  // --unix is about the side that is Linux text: the input of to-ws, the
  // output of to-dos.
  FileForm inputForm() const {
    return settings_.choice.direction == Direction::ToWordStar ? form() : FileForm::Records;
  }
  FileForm outputForm() const {
    return settings_.choice.direction == Direction::ToDos ? form() : FileForm::Records;
  }

  void convert() {
    std::unique_ptr<HostFile> input = openInput();
    checkOutput(input->identity());
    std::unique_ptr<HostFile> output = openOutput();
    bool inputFailed = false;
    bool outputFailed = false;
    // Kept until the failure is named: closing the files is not to blame.
    ConversionRun run;
    try {
      run.convert(settings_.choice,
                  std::make_unique<WatchedFile>(std::move(input), &bytesRead_, inputFailed),
                  std::make_unique<WatchedFile>(std::move(output), nullptr, outputFailed));
    } catch (const RunError& error) {
      throw Failure{outputFailed && !inputFailed ? task_.outputName : task_.inputName,
                    std::string(errorMessage(error.number()))};
    }
    putInPlace();
    warning_ = damageWarning(run.damagedSequences());
  }

  // Offsets count from 0, as od and xxd show them.
  std::string damageWarning(const DamagedSequences& damaged) const {
    if (damaged.count == 0) return {};
    const std::string at = std::to_string(damaged.first);
    const std::string words = damaged.count == 1
                                  ? "damaged WordStar sequence at byte " + at
                                  : std::to_string(damaged.count) +
                                        " damaged WordStar sequences, the first at byte " + at;
    return "swapdoc: " + task_.inputName + ": " + words + ", read on as text";
  }

  void describe() {
    std::unique_ptr<HostFile> input = openInput();
    bool failed = false;
    WatchedFile watched(std::move(input), &bytesRead_, failed);
    try {
      output_ = describeFile(task_.inputName, surveyFile(watched), settings_.choice.json);
    } catch (const RunError& error) {
      throw Failure{task_.inputName, std::string(errorMessage(error.number()))};
    }
  }

  void convertToMarkdown() {
    std::unique_ptr<HostFile> input = openInput();
    checkOutput(input->identity());
    std::unique_ptr<HostFile> output = openOutput();
    bool inputFailed = false;
    bool outputFailed = false;
    WatchedFile watchedInput(std::move(input), &bytesRead_, inputFailed);
    WatchedFile watchedOutput(std::move(output), nullptr, outputFailed);
    DamagedSequences damaged;
    try {
      damaged = swapdoc::convertToMarkdown(watchedInput, watchedOutput, paths_,
                                           settings_.choice.markdown);
    } catch (const RunError& error) {
      throw Failure{outputFailed && !inputFailed ? task_.outputName : task_.inputName,
                    std::string(errorMessage(error.number()))};
    } catch (const PathError& error) {
      throw Failure{task_.inputName, error.what()};
    }
    putInPlace();
    warning_ = damageWarning(damaged);
  }

  std::unique_ptr<HostFile> openInput() {
    try {
      return task_.input ? paths_.openForReading(*task_.input, inputForm())
                         : paths_.openStandardInput(inputForm());
    } catch (const PathError& error) {
      throw Failure{task_.inputName, error.what()};
    }
  }

  // The input is never replaced, nor any other FILE, nor without --force a
  // file that stands there already.
  void checkOutput(const FileIdentity& input) {
    if (!task_.output) {
      const std::optional<PathStatus> status = paths_.statusOfStandardOutput();
      if (status && sameFile(*status, input)) refuse("is the input file");
      return;
    }
    if (task_.outputRefusal) refuse(*task_.outputRefusal);
    const std::optional<PathStatus> status = paths_.statusOf(*task_.output);
    if (!status) return;
    if (status->kind == PathStatus::Kind::Directory) refuse("Is a directory");
    if (status->kind != PathStatus::Kind::RegularFile) refuse("is not a regular file");
    if (sameFile(*status, input)) refuse("is the input file");
    const auto& inputs = settings_.inputs;
    if (std::find(inputs.begin(), inputs.end(), status->identity) != inputs.end()) {
      refuse("is one of the files to convert");
    }
    if (!settings_.force) refuse(std::string(EXISTS));
  }

  [[noreturn]] void refuse(std::string words) { throw Failure{task_.outputName, std::move(words)}; }

  std::unique_ptr<HostFile> openOutput() {
    TemporaryFile temporary;
    try {
      if (!task_.output) return paths_.openStandardOutput(outputForm());
      temporary = paths_.createBeside(*task_.output, outputForm());
    } catch (const PathError& error) {
      refuse(error.what());
    }
    temporary_ = temporary.path;
    if (!temporaries_.add(*temporary_)) refuse("not written: the run is stopping");
    return std::move(temporary.file);
  }

  void putInPlace() {
    if (!temporary_) return;
    bool placed = false;
    try {
      placed = temporaries_.putInPlace(
          *temporary_, [&] { paths_.putInPlace(*temporary_, *task_.output, settings_.force); });
    } catch (const PathError& error) {
      refuse(error.kind() == PathError::Kind::Exists ? std::string(EXISTS) : error.what());
    }
    if (!placed) refuse("not put in place: the run is stopping");
    temporary_.reset();
  }

  TaskOutcome failed(const Failure& failure) {
    if (temporary_) {
      paths_.remove(*temporary_);
      temporaries_.forget(*temporary_);
    }
    return {false, "swapdoc: " + failure.name + ": " + failure.words, {}, {}};
  }

  const FileTask& task_;
  const TaskSettings& settings_;
  HostPaths& paths_;
  TemporaryFiles& temporaries_;
  std::atomic<std::uint64_t>& bytesRead_;
  std::optional<std::string> temporary_;
  std::string warning_;
  std::string output_;
};

}  // namespace

bool TemporaryFiles::add(const std::string& path) {
  const std::lock_guard lock(mutex_);
  if (closed_) return false;
  paths_.insert(path);
  return true;
}

bool TemporaryFiles::putInPlace(const std::string& path, const std::function<void()>& place) {
  const std::lock_guard lock(mutex_);
  if (closed_ || stopping_()) return false;
  place();
  paths_.erase(path);
  return true;
}

void TemporaryFiles::forget(const std::string& path) {
  const std::lock_guard lock(mutex_);
  paths_.erase(path);
}

void TemporaryFiles::removeAll(HostPaths& paths) {
  const std::lock_guard lock(mutex_);
  closed_ = true;
  for (const std::string& path : paths_) paths.remove(path);
  paths_.clear();
}

TaskOutcome convertTask(const FileTask& task, const TaskSettings& settings, HostPaths& paths,
                        TemporaryFiles& temporaries, std::atomic<std::uint64_t>& bytesRead) {
  return TaskRun(task, settings, paths, temporaries, bytesRead).run();
}

}  // namespace swapdoc
