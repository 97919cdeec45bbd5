#include "flow/command_line/batch.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "services/errors/error_messages.h"
#include "services/errors/run_error.h"

namespace swapdoc {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using Result = TaskOutcome::Result;

// How often the progress line and the messages are looked at.
constexpr auto TICK = 50ms;
constexpr auto REDRAW = 100ms;
// A single file shows progress only once it has taken this long.
constexpr auto SLOW = 1s;
// Beyond this many at once, more jobs only add memory.
constexpr std::size_t MOST_WORKERS = 256;

// The bytes one job has read, on a cache line of its own: jobs at work
// share nothing they write to.
struct alignas(64) ByteCounter {
  std::atomic<std::uint64_t> bytes{0};
};

// Which task each job does next, taken from the source as the jobs ask
// (so that a walk goes on while the first files are converted), and the
// outcomes in the order of the tasks. A task is dropped once its outcome
// is reported. Jobs meet here once a file; the supervisor is woken only by
// the last outcome and otherwise looks every tick.
class Scheduler {
 public:
  explicit Scheduler(TaskSource& source) : source_(source) {}

  // A task for a job: its number and the task, which stays in place until
  // it is reported.
  struct Taken {
    std::size_t at;
    const FileTask* task;
  };

  // The next task for a job, or nothing once none is left for it.
  std::optional<Taken> take() {
    const std::lock_guard lock(mutex_);
    std::optional<std::size_t> at;
    if (stopped_) return std::nullopt;
    if (!retries_.empty()) {
      at = retries_.front();
      retries_.pop_front();
    } else if (next_ < base_ + slots_.size()) {
      at = next_++;
    } else if (!sourceEnded_) {
      // The source may read a directory or a list: under the lock, one
      // job at a time.
      if (std::optional<FileTask> task = source_.next()) {
        slots_.push_back(Slot{std::move(*task), {}, false});
        at = next_++;
      } else {
        sourceEnded_ = true;
      }
    }
    if (!at) return std::nullopt;
    ++busy_;
    return Taken{*at, &slot(*at).task};
  }

  // Adds a task the source gave before the jobs started.
  void add(FileTask task) {
    const std::lock_guard lock(mutex_);
    slots_.push_back(Slot{std::move(task), {}, false});
  }

  // False when the job is to end: its task found no descriptor while other
  // jobs held theirs, and waits for the first of them to end. A task that
  // finds none once the others have ended gets one try alone.
  bool finish(std::size_t at, TaskOutcome outcome) {
    bool last = false;
    {
      const std::lock_guard lock(mutex_);
      --busy_;
      Slot& done = slot(at);
      if (outcome.result == Result::ShortOfFiles) {
        if (busy_ > 0) {
          retries_.push_back(at);
          return false;
        }
        if (!done.retriedAlone) {
          done.retriedAlone = true;
          retries_.push_front(at);
          return true;
        }
        outcome.result = Result::Failed;
      }
      done.outcome = std::move(outcome);
      ++finished_;
      last = allDone();
    }
    if (last) changed_.notify_one();
    return true;
  }

  // No task is handed out any more: the run ends with those at work.
  void stop() {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
  }

  // Waits up to a tick, then hands the outcomes that are ready, in the
  // order of the tasks, to `take` with their tasks, and drops them. What
  // the progress line shows: how many are done, how many are known, and
  // the name of the first not yet reported; nothing once all are.
  struct Progress {
    std::size_t done;
    std::size_t known;
    std::optional<std::string> waitingFor;
  };
  template <typename Take>
  Progress collect(Take take) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, TICK, [&] { return allDone(); });
    while (!slots_.empty() && slots_.front().outcome) {
      take(*slots_.front().outcome, slots_.front().task);
      slots_.pop_front();
      ++base_;
    }
    Progress progress{finished_, base_ + slots_.size(), std::nullopt};
    if (!slots_.empty()) progress.waitingFor = slots_.front().task.inputName;
    if (slots_.empty() && (sourceEnded_ || stopped_) && busy_ == 0) return progress;
    if (!progress.waitingFor) progress.waitingFor = std::string();
    return progress;
  }

 private:
  struct Slot {
    FileTask task;
    std::optional<TaskOutcome> outcome;
    bool retriedAlone = false;
  };

  Slot& slot(std::size_t at) { return slots_[at - base_]; }
  // Every task given has its outcome, and the source has no more; or the
  // run is stopped and no job is at work.
  bool allDone() const {
    return busy_ == 0 && retries_.empty() && next_ == base_ + slots_.size() &&
           (sourceEnded_ || stopped_) && finished_ == base_ + slots_.size();
  }

  TaskSource& source_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Slot> slots_;  // from task number `base_` on
  std::size_t base_ = 0;
  std::deque<std::size_t> retries_;
  std::size_t next_ = 0;
  std::size_t busy_ = 0;
  std::size_t finished_ = 0;
  bool sourceEnded_ = false;
  bool stopped_ = false;
};

// Threads that each run `work(index)`.
class Workers {
 public:
  template <typename Work>
  Workers(std::size_t wanted, Work work) {
    for (std::size_t i = 0; i < wanted; ++i) {
      try {
        threads_.emplace_back(work, i);
      } catch (const std::system_error&) {
        // The host gives no more threads: the ones there are do the work.
        if (threads_.empty()) throw;
        break;
      }
    }
  }
  void join() {
    for (std::thread& thread : threads_) thread.join();
  }

 private:
  std::vector<std::thread> threads_;
};

// A thread that does `work` every tick until it is ended, for the progress
// of a file converted on the main thread, which may wait on its input. Where
// the host gives no thread there is no progress line.
class Ticker {
 public:
  template <typename Work>
  explicit Ticker(Work work) {
    try {
      thread_ = std::thread([this, work] {
        std::unique_lock lock(mutex_);
        while (!ended_.wait_for(lock, TICK, [this] { return end_; })) work();
      });
    } catch (const std::system_error&) {
    }
  }
  ~Ticker() {
    if (!thread_.joinable()) return;
    {
      const std::lock_guard lock(mutex_);
      end_ = true;
    }
    ended_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool end_ = false;
  std::thread thread_;
};

class ProgressLine {
 public:
  ProgressLine(StandardStreams& streams, bool shown, bool many)
      : streams_(streams), shown_(shown), many_(many), start_(Clock::now()) {}

  // Redraws when it is time to; `bytes` is asked only then. `total`: the
  // files known so far, which a walk adds to as it goes.
  template <typename Bytes>
  void update(std::size_t done, std::size_t total, Bytes bytes, const std::string& name) {
    if (!shown_) return;
    const Clock::time_point now = Clock::now();
    if (now - start_ < (many_ ? REDRAW : SLOW) || now - drawn_ < REDRAW) return;
    drawn_ = now;
    streams_.showStatus("swapdoc: " + std::to_string(done) + " of " + std::to_string(total) +
                            (total == 1 ? " file, " : " files, ") + byteCount(bytes()) + ", ",
                        name);
  }

 private:
  StandardStreams& streams_;
  bool shown_;
  bool many_;
  Clock::time_point start_;
  Clock::time_point drawn_{};
};

// How the FILEs of a run ended.
struct Tally {
  std::size_t converted = 0;
  std::size_t skipped = 0;
  std::size_t passedOver = 0;
  std::size_t failed = 0;
  std::string passedOverWhy;  // "not WordStar documents"

  // Counts the outcome, and gives the message of a failure or the warning
  // of a conversion, or nothing.
  std::string countAndGiveMessage(const TaskOutcome& outcome) {
    switch (outcome.result) {
      case Result::Converted:
        ++converted;
        return outcome.warning.empty() ? std::string() : outcome.warning + "\n";
      case Result::Skipped:
        ++skipped;
        return {};
      case Result::PassedOver:
        ++passedOver;
        return outcome.warning.empty() ? std::string() : outcome.warning + "\n";
      case Result::Failed:
      case Result::ShortOfFiles:
        ++failed;
        return outcome.message + "\n";
    }
    return {};
  }

  std::string summary() const {
    std::string line =
        "converted " + std::to_string(converted) + (converted == 1 ? " file" : " files");
    if (skipped > 0) line += ", " + std::to_string(skipped) + " skipped";
    if (passedOver > 0) {
      line += ", " + std::to_string(passedOver) + " passed over (" + passedOverWhy + ")";
    }
    if (failed > 0) line += ", " + std::to_string(failed) + " failed";
    return line + "\n";
  }
};

}  // namespace

std::string standardOutputFailure(HostPaths& paths, std::optional<ErrorNumber> number) {
  if (!number) return "Bad file descriptor";
  if (paths.standardOutputGone()) return "Broken pipe";
  return std::string(errorMessage(*number));
}

bool Batch::writeOutput(const std::string& text) {
  if (outputFailed_ || text.empty()) return !outputFailed_;
  try {
    streams_.writeOutput(text);
    return true;
  } catch (const RunError& error) {
    outputFailed_ = true;
    streams_.clearStatus();
    streams_.writeError(
        "swapdoc: standard output: " + standardOutputFailure(paths_, error.number()) + "\n");
    return false;
  }
}

std::string byteCount(std::uint64_t bytes) {
  if (bytes < 1000) return std::to_string(bytes) + " B";
  constexpr const char* UNITS[] = {"kB", "MB", "GB", "TB", "PB"};
  auto value = static_cast<double>(bytes) / 1000;
  std::size_t unit = 0;
  while (value >= 999.95 && unit + 1 < std::size(UNITS)) {
    value /= 1000;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, UNITS[unit]);
  return text;
}

int Batch::run(int jobs, bool quiet) {
  std::vector<FileTask> first;
  while (first.size() < 2) {
    std::optional<FileTask> task = source_.next();
    if (!task) break;
    first.push_back(std::move(*task));
    // A tree or a list is many files, however few it holds.
    if (source_.manyFiles()) break;
  }
  if (first.size() == 1 && !source_.manyFiles()) return runAlone(first.front(), quiet);
  return runMany(std::move(first), jobs, quiet);
}

int Batch::runAlone(const FileTask& task, bool quiet) {
  ByteCounter read;
  TaskOutcome outcome;
  {
    ProgressLine progress(streams_, progressShown(quiet), false);
    std::optional<Ticker> ticker;
    if (progressShown(quiet)) {
      ticker.emplace([&] {
        progress.update(
            0, 1, [&] { return read.bytes.load(std::memory_order_relaxed); }, task.inputName);
      });
    }
    outcome = convertTask(task, settings_, paths_, read.bytes);
  }
  streams_.clearStatus();
  Tally tally;
  const std::string message = tally.countAndGiveMessage(outcome);
  if (!writeOutput(outcome.output)) return 1;
  if (!message.empty()) streams_.writeError(message);
  return tally.failed == 0 ? 0 : 1;
}

int Batch::runMany(std::vector<FileTask> first, int jobs, bool quiet) {
  std::size_t wanted = std::min(static_cast<std::size_t>(jobs), MOST_WORKERS);
  if (!source_.manyFiles()) wanted = std::min(wanted, std::max(first.size(), fileCount_));
  Scheduler scheduler(source_);
  for (FileTask& task : first) scheduler.add(std::move(task));
  std::vector<ByteCounter> counters(wanted);
  Workers workers(wanted, [&](std::size_t job) {
    while (const std::optional<Scheduler::Taken> taken = scheduler.take()) {
      TaskOutcome outcome = convertTask(*taken->task, settings_, paths_, counters[job].bytes);
      if (!scheduler.finish(taken->at, std::move(outcome))) return;
    }
  });
  const auto bytesRead = [&] {
    std::uint64_t bytes = 0;
    for (const ByteCounter& counter : counters) {
      bytes += counter.bytes.load(std::memory_order_relaxed);
    }
    return bytes;
  };
  ProgressLine progress(streams_, progressShown(quiet), true);
  Tally tally;
  tally.passedOverWhy = settings_.choice.direction == Direction::ToWordStar
                            ? "not DOS or Linux text"
                            : "not WordStar documents";
  for (;;) {
    std::string messages;
    std::string output;
    const Scheduler::Progress now =
        scheduler.collect([&](const TaskOutcome& outcome, const FileTask&) {
          messages += tally.countAndGiveMessage(outcome);
          output += outcome.output;
        });
    const bool written = writeOutput(output);
    if (!messages.empty()) streams_.writeError(messages);
    if (!written) {
      // What is left is not read: nothing could tell of it.
      scheduler.stop();
      workers.join();
      return 1;
    }
    if (!now.waitingFor) break;
    // The first FILE not yet reported is the one the messages wait for.
    progress.update(now.done, now.known, bytesRead, *now.waitingFor);
  }
  workers.join();
  streams_.clearStatus();
  if (!quiet && summarised_) streams_.writeError(tally.summary());
  return tally.failed == 0 ? 0 : 1;
}

}  // namespace swapdoc
