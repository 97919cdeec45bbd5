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

// Which task each job does next, and the outcomes in the order of the
// tasks. Jobs meet here once a file; the supervisor is woken only by the
// last outcome and otherwise looks every tick.
class Scheduler {
 public:
  explicit Scheduler(std::size_t count) : outcomes_(count), retriedAlone_(count, false) {}

  // The next task for a job, or nothing once none is left for it.
  std::optional<std::size_t> take() {
    const std::lock_guard lock(mutex_);
    std::optional<std::size_t> at;
    if (stopped_) return at;
    if (!retries_.empty()) {
      at = retries_.front();
      retries_.pop_front();
    } else if (next_ < outcomes_.size()) {
      at = next_++;
    }
    if (at) ++busy_;
    return at;
  }

  // False when the job is to end: its task found no descriptor while other
  // jobs held theirs, and waits for the first of them to end. A task that
  // finds none once the others have ended gets one try alone.
  bool finish(std::size_t at, TaskOutcome outcome) {
    bool last = false;
    {
      const std::lock_guard lock(mutex_);
      --busy_;
      if (outcome.result == Result::ShortOfFiles) {
        if (busy_ > 0) {
          retries_.push_back(at);
          return false;
        }
        if (!retriedAlone_[at]) {
          retriedAlone_[at] = true;
          retries_.push_front(at);
          return true;
        }
        outcome.result = Result::Failed;
      }
      outcomes_[at] = std::move(outcome);
      last = ++finished_ == outcomes_.size();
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
  // order of the tasks, from `reported` on to `take`; how many are done.
  template <typename Take>
  std::size_t collect(std::size_t& reported, Take take) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, TICK, [&] { return finished_ == outcomes_.size(); });
    for (; reported < outcomes_.size() && outcomes_[reported]; ++reported) {
      take(*outcomes_[reported]);
    }
    return finished_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::optional<TaskOutcome>> outcomes_;
  std::vector<bool> retriedAlone_;
  std::deque<std::size_t> retries_;
  std::size_t next_ = 0;
  std::size_t busy_ = 0;
  std::size_t finished_ = 0;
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
  ProgressLine(StandardStreams& streams, bool shown, std::size_t total)
      : streams_(streams), shown_(shown), total_(total), start_(Clock::now()) {}

  // Redraws when it is time to; `bytes` is asked only then.
  template <typename Bytes>
  void update(std::size_t done, Bytes bytes, const std::string& name) {
    if (!shown_) return;
    const Clock::time_point now = Clock::now();
    if (now - start_ < (total_ > 1 ? REDRAW : SLOW) || now - drawn_ < REDRAW) return;
    drawn_ = now;
    streams_.showStatus("swapdoc: " + std::to_string(done) + " of " + std::to_string(total_) +
                            (total_ == 1 ? " file, " : " files, ") + byteCount(bytes()) + ", ",
                        name);
  }

 private:
  StandardStreams& streams_;
  bool shown_;
  std::size_t total_;
  Clock::time_point start_;
  Clock::time_point drawn_{};
};

// How the FILEs of a run ended.
struct Tally {
  std::size_t converted = 0;
  std::size_t skipped = 0;
  std::size_t failed = 0;

  // The message of a failure or the warning of a conversion, or nothing.
  std::string count(const TaskOutcome& outcome) {
    switch (outcome.result) {
      case Result::Converted:
        ++converted;
        return outcome.warning.empty() ? std::string() : outcome.warning + "\n";
      case Result::Skipped:
        ++skipped;
        return {};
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
  return tasks_.size() == 1 ? runAlone(quiet) : runMany(jobs, quiet);
}

int Batch::runAlone(bool quiet) {
  ByteCounter read;
  TaskOutcome outcome;
  {
    ProgressLine progress(streams_, progressShown(quiet), 1);
    std::optional<Ticker> ticker;
    if (progressShown(quiet)) {
      ticker.emplace([&] {
        progress.update(
            0, [&] { return read.bytes.load(std::memory_order_relaxed); },
            tasks_.front().inputName);
      });
    }
    outcome = convertTask(tasks_.front(), settings_, paths_, read.bytes);
  }
  streams_.clearStatus();
  Tally tally;
  const std::string message = tally.count(outcome);
  if (!writeOutput(outcome.output)) return 1;
  if (!message.empty()) streams_.writeError(message);
  return tally.failed == 0 ? 0 : 1;
}

int Batch::runMany(int jobs, bool quiet) {
  const std::size_t count = tasks_.size();
  const std::size_t wanted = std::min({count, static_cast<std::size_t>(jobs), MOST_WORKERS});
  Scheduler scheduler(count);
  std::vector<ByteCounter> counters(wanted);
  Workers workers(wanted, [&](std::size_t job) {
    while (const std::optional<std::size_t> at = scheduler.take()) {
      TaskOutcome outcome = convertTask(tasks_[*at], settings_, paths_, counters[job].bytes);
      if (!scheduler.finish(*at, std::move(outcome))) return;
    }
  });
  const auto bytesRead = [&] {
    std::uint64_t bytes = 0;
    for (const ByteCounter& counter : counters) {
      bytes += counter.bytes.load(std::memory_order_relaxed);
    }
    return bytes;
  };
  ProgressLine progress(streams_, progressShown(quiet), count);
  Tally tally;
  std::size_t reported = 0;
  while (reported < count) {
    std::string messages;
    std::string output;
    const std::size_t done = scheduler.collect(reported, [&](const TaskOutcome& outcome) {
      messages += tally.count(outcome);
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
    // The first FILE not yet reported is the one the messages wait for.
    if (reported < count) progress.update(done, bytesRead, tasks_[reported].inputName);
  }
  workers.join();
  streams_.clearStatus();
  if (!quiet && summarised_) streams_.writeError(tally.summary());
  return tally.failed == 0 ? 0 : 1;
}

}  // namespace swapdoc
