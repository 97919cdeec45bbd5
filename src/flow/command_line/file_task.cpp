#include "flow/command_line/file_task.h"

#include <algorithm>

#include "conversion/from_pandoc/pandoc_json_reader.h"
#include "flow/command_line/file_info.h"
#include "flow/command_line/markdown_run.h"
#include "flow/command_line/pandoc_run.h"
#include "flow/command_line/watched_file.h"
#include "services/errors/error_messages.h"
#include "services/errors/run_error.h"

namespace swapdoc {

namespace {

constexpr std::string_view EXISTS = "exists (--force replaces it, --no-clobber skips it)";

// Why a FILE was not converted: the words after its name.
struct Failure {
  std::string words;
  // Set when no descriptor was left; run() then returns ShortOfFiles instead of Failed, and the
  // Batch can try the FILE again.
  bool shortOfFiles = false;
};

class TaskRun {
 public:
  TaskRun(const FileTask& task, const TaskSettings& settings, HostPaths& paths,
          std::atomic<std::uint64_t>& bytesRead)
      : task_(task), settings_(settings), paths_(paths), bytesRead_(bytesRead) {}

  TaskOutcome run() {
    using Result = TaskOutcome::Result;
    try {
      if (task_.failure) throw Failure{*task_.failure};
      if (settings_.choice.direction == Direction::Info) {
        describe();
      } else if (task_.chosenByKind && !ofTheCommandsKind()) {
        return {Result::PassedOver, {}, warning_, {}};
      } else if (!convert()) {
        return {Result::Skipped, {}, {}, {}};
      }
      return {Result::Converted, {}, warning_, output_};
    } catch (const Failure& failure) {
      // One that waits for a descriptor is tried again and says nothing yet.
      if (failure.shortOfFiles) {
        return {Result::ShortOfFiles, "swapdoc: " + task_.inputName + ": " + failure.words, {}, {}};
      }
      return failed(failure.words);
    } catch (const std::exception& error) {
      return failed(error.what());
    }
  }

 private:
  TaskOutcome failed(const std::string& words) const {
    const bool json = settings_.choice.direction == Direction::Info && settings_.choice.json;
    return {TaskOutcome::Result::Failed,
            "swapdoc: " + task_.inputName + ": " + words,
            {},
            json ? failureJson(task_.input ? *task_.input : "-", words) : std::string()};
  }

  // With --unix, to-dos reads Records and writes LinuxText, and to-ws the reverse. Markdown and
  // `info` use Records whatever the setting.
  FileForm form() const { return settings_.linuxText ? FileForm::LinuxText : FileForm::Records; }
  // --unix is about the side that is Linux text: the input of to-ws, the
  // output of to-dos.
  FileForm inputForm() const {
    return settings_.choice.direction == Direction::ToWordStar ? form() : FileForm::Records;
  }
  FileForm outputForm() const {
    return settings_.choice.direction == Direction::ToDos ? form() : FileForm::Records;
  }

  // Whether a file found below a directory is what the command converts:
  // a WordStar document for to-dos and to-md, DOS or Linux text for to-ws,
  // as info sorts it. One that is not is named with its kind under -v.
  bool ofTheCommandsKind() {
    OpenInput input = openInput();
    bool failed = false;
    WatchedFile watched(std::move(input.file), nullptr, failed);
    FileSurvey survey;
    try {
      survey = surveyFile(watched, nullptr);
    } catch (const RunError& error) {
      throw Failure{std::string(errorMessage(error.number()))};
    }
    const bool taken = settings_.choice.direction == Direction::ToWordStar
                           ? survey.kind == FileKind::DosText || survey.kind == FileKind::LinuxText
                           : isWordStarDocument(survey.kind);
    if (!taken && settings_.verbose) {
      warning_ = "swapdoc: " + task_.inputName + ": passed over (" +
                 std::string(fileKindName(survey.kind)) + ")";
    }
    return taken;
  }

  // False when the FILE is skipped.
  bool convert() {
    OpenInput input = openInput();
    if (!outputWanted(input.status)) return false;
    std::unique_ptr<PendingOutput> pending;
    std::unique_ptr<HostFile> output;
    if (task_.output) {
      makeOutputDirectory();
      pending = createOutput(input.status);
      output = pending->takeFile();
    } else {
      output = openStandardOutput();
    }
    bool inputFailed = false;
    bool outputFailed = false;
    auto watchedInput =
        std::make_unique<WatchedFile>(std::move(input.file), &bytesRead_, inputFailed);
    auto watchedOutput = std::make_unique<WatchedFile>(std::move(output), nullptr, outputFailed);
    // Kept until the failure is named: closing the files is not to blame.
    std::optional<ConversionRun> run;
    DamagedSequences damaged;
    LostInWriting lost;
    try {
      if (settings_.choice.from) {
        lost = convertFromDocument(*watchedInput, *watchedOutput, paths_, settings_.pandoc,
                                   *settings_.choice.from);
      } else if (settings_.choice.direction == Direction::ToMarkdown) {
        damaged =
            convertToMarkdown(*watchedInput, *watchedOutput, paths_, settings_.choice.markdown);
      } else {
        run.emplace();
        run->convert(settings_.choice, std::move(watchedInput), std::move(watchedOutput));
        damaged = run->damagedSequences();
      }
    } catch (const RunError& error) {
      if (!outputFailed || inputFailed) throw Failure{std::string(errorMessage(error.number()))};
      const bool broken = !task_.output && paths_.standardOutputGone();
      failOutput(broken ? "Broken pipe" : std::string(errorMessage(error.number())));
    } catch (const ScratchFailure& failure) {
      throw Failure{failure.words, failure.shortOfFiles};
    } catch (const DocumentError& error) {
      throw Failure{error.what()};
    } catch (const PandocFailure& error) {
      throw Failure{"pandoc: " + std::string(error.what())};
    } catch (const PandocMissing& error) {
      throw Failure{"pandoc: " + std::string(error.what())};
    } catch (const PathError& error) {
      // No descriptor or process place left for pandoc just now.
      throw Failure{"pandoc: " + std::string(error.what()),
                    error.kind() == PathError::Kind::TooManyFiles};
    }
    if (pending && !putInPlace(*pending, input.status)) return false;
    warning_ = damageWarning(damaged);
    if (const std::string words = lostWarning(lost); !words.empty()) {
      warning_ = "swapdoc: " + task_.inputName + ": " + words;
    }
    return true;
  }

  // What `info` says of the FILE, which it only reads.
  void describe() {
    OpenInput input = openInput();
    bool failed = false;
    WatchedFile watched(std::move(input.file), &bytesRead_, failed);
    // The digest only where the JSON records it: it costs a third of the read.
    try {
      output_ =
          describeFile(task_.input ? *task_.input : "-", task_.inputName,
                       surveyFile(watched, settings_.choice.json ? settings_.digests : nullptr),
                       settings_.choice.json);
    } catch (const RunError& error) {
      throw Failure{std::string(errorMessage(error.number()))};
    }
  }

  // Offsets count from 0, as od and xxd show them.
  std::string damageWarning(const DamagedSequences& damaged) const {
    if (damaged.count == 0) return {};
    // With a count of 3 and a first offset of 512 the words are "3 damaged WordStar sequences, the
    // first at byte 512".
    const std::string at = std::to_string(damaged.first);
    const std::string words = damaged.count == 1
                                  ? "damaged WordStar sequence at byte " + at
                                  : std::to_string(damaged.count) +
                                        " damaged WordStar sequences, the first at byte " + at;
    return "swapdoc: " + task_.inputName + ": " + words + ", read on as text";
  }

  OpenInput openInput() {
    try {
      return task_.input ? paths_.openForReading(*task_.input, inputForm())
                         : paths_.openStandardInput(inputForm());
    } catch (const PathError& error) {
      // Only a lack of descriptors is worth another try, so it alone sets the flag; createOutput
      // and openStandardOutput draw the same line.
      throw Failure{error.what(), error.kind() == PathError::Kind::TooManyFiles};
    }
  }

  // The input is never replaced, nor any other FILE, nor what a link
  // names, nor without --force a file that stands there already; false when
  // --no-clobber skips the FILE.
  bool outputWanted(const PathStatus& input) {
    if (!task_.output) {
      const std::optional<PathStatus> status = paths_.statusOfStandardOutput();
      if (status && status->kind == PathStatus::Kind::RegularFile &&
          status->identity == input.identity) {
        refuse("is the input file");
      }
      return true;
    }
    if (task_.outputRefusal) refuse(*task_.outputRefusal);
    if (task_.claimWhenTaken && settings_.claims) {
      if (const std::optional<std::string> refusal =
              settings_.claims->claim(task_.input, task_.inputName, *task_.output)) {
        refuse(*refusal);
      }
    }
    const std::optional<PathStatus> status = paths_.statusOfEntry(*task_.output);
    if (!status) return true;
    if (status->kind == PathStatus::Kind::RegularFile) {
      if (status->identity == input.identity) refuse("is the input file");
      const auto& inputs = settings_.inputs;
      if (std::find(inputs.begin(), inputs.end(), status->identity) != inputs.end()) {
        refuse("is one of the files to convert");
      }
    }
    // --no-clobber leaves whatever stands there untouched, of any kind.
    if (settings_.noClobber) return false;
    switch (status->kind) {
      case PathStatus::Kind::SymbolicLink:
        refuse("is a symbolic link");
      case PathStatus::Kind::Directory:
        refuse("is a directory");
      case PathStatus::Kind::Other:
        refuse("is not a regular file");
      case PathStatus::Kind::RegularFile:
        break;
    }
    if (!settings_.force) refuse(std::string(EXISTS));
    return true;
  }

  [[noreturn]] void refuse(const std::string& words) {
    throw Failure{task_.outputName + " " + words};
  }
  [[noreturn]] void failOutput(const std::string& words) {
    throw Failure{task_.outputName + ": " + words};
  }

  // Below -d, the folders of a tree's output, with a new directory's
  // permissions.
  void makeOutputDirectory() {
    if (!task_.outputDirectory) return;
    try {
      paths_.makeDirectories(*task_.outputDirectory);
    } catch (const PathError& error) {
      if (error.kind() == PathError::Kind::TooManyFiles) throw Failure{error.what(), true};
      failOutput(error.what());
    }
  }

  // A FILE's output takes its permissions; standard input's has a new
  // file's.
  std::unique_ptr<PendingOutput> createOutput(const PathStatus& input) {
    // A FILE that is a pipe or a device has no permissions fit for a document, so its output gets
    // a new file's, like that of standard input.
    const bool file = task_.input && input.kind == PathStatus::Kind::RegularFile;
    try {
      return paths_.createOutput(*task_.output, outputForm(),
                                 file ? std::optional(input.permissions) : std::nullopt);
    } catch (const PathError& error) {
      if (error.kind() == PathError::Kind::TooManyFiles) throw Failure{error.what(), true};
      failOutput(error.what());
    }
  }

  std::unique_ptr<HostFile> openStandardOutput() {
    try {
      return paths_.openStandardOutput(outputForm());
    } catch (const PathError& error) {
      if (error.kind() == PathError::Kind::TooManyFiles) throw Failure{error.what(), true};
      failOutput(error.what());
    }
  }

  bool putInPlace(PendingOutput& output, const PathStatus& input) {
    // Unlike the permissions, the date is also taken from standard input when that is a regular
    // file.
    const bool kept = settings_.keepDate && input.kind == PathStatus::Kind::RegularFile;
    try {
      // `force` is passed again because the look in outputWanted is as old as the whole
      // conversion; the placement itself has to find out whether the name is still free.
      output.putInPlace(settings_.force, kept ? std::optional(input.times) : std::nullopt);
    } catch (const PathError& error) {
      if (error.kind() != PathError::Kind::Exists) failOutput(error.what());
      // Made meanwhile by someone else.
      if (settings_.noClobber) return false;
      refuse(std::string(EXISTS));
    }
    return true;
  }

  // References to the caller's objects, which have to outlive the run; convertTask sees to that by
  // using a TaskRun only within its own call.
  const FileTask& task_;
  const TaskSettings& settings_;
  HostPaths& paths_;
  std::atomic<std::uint64_t>& bytesRead_;
  std::string warning_;
  std::string output_;
};

}  // namespace

TaskOutcome convertTask(const FileTask& task, const TaskSettings& settings, HostPaths& paths,
                        std::atomic<std::uint64_t>& bytesRead) {
  return TaskRun(task, settings, paths, bytesRead).run();
}

}  // namespace swapdoc
