#include "flow/command_line/batch.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <system_error>
#include <thread>

namespace swapdoc {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How often the supervisor looks for signals and redraws the progress line.
constexpr auto TICK = 50ms;
constexpr auto REDRAW = 100ms;
// A single file shows progress only once it has taken this long.
constexpr auto SLOW = 1s;
// Beyond this many at once, more jobs only add memory.
constexpr std::size_t MOST_WORKERS = 256;

// What the workers and the supervisor share.
class Shared {
 public:
  Shared(std::size_t count, std::function<bool()> stopping)
      : temporaries(std::move(stopping)), slots_(count) {}

  TemporaryFiles temporaries;

  std::size_t count() const { return slots_.size(); }
  // The next task to start, or nothing once every task has started.
  std::optional<std::size_t> take() {
    const std::size_t at = next_.fetch_add(1);
    if (at >= slots_.size()) return std::nullopt;
    lastStarted_.store(at);
    return at;
  }
  std::atomic<std::uint64_t>& bytesRead(std::size_t at) { return slots_[at].bytesRead; }
  void finish(std::size_t at, TaskOutcome outcome) {
    {
      const std::lock_guard lock(mutex_);
      slots_[at].outcome = std::move(outcome);
      ++finished_;
    }
    changed_.notify_one();
  }

  // Waits up to a tick for a task to finish, then hands the outcomes that
  // are ready, in the order of the tasks, from `reported` on to `take`.
  template <typename Take>
  std::size_t collect(std::size_t& reported, Take take) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, TICK, [&] { return finished_ != seen_; });
    seen_ = finished_;
    for (; reported < slots_.size() && slots_[reported].outcome; ++reported) {
      take(*slots_[reported].outcome);
    }
    return finished_;
  }

  std::uint64_t totalBytesRead() const {
    std::uint64_t bytes = 0;
    for (const Slot& slot : slots_) bytes += slot.bytesRead.load(std::memory_order_relaxed);
    return bytes;
  }
  std::size_t lastStarted() const { return lastStarted_.load(); }

 private:
  struct Slot {
    std::atomic<std::uint64_t> bytesRead{0};
    std::optional<TaskOutcome> outcome;  // guarded by mutex_
  };

  std::vector<Slot> slots_;
  std::atomic<std::size_t> next_{0};
  std::atomic<std::size_t> lastStarted_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t finished_ = 0;  // guarded by mutex_
  std::size_t seen_ = 0;      // the supervisor's own
};

// Threads that take tasks until none is left.
class Workers {
 public:
  template <typename Work>
  Workers(std::size_t wanted, Work work) {
    for (std::size_t i = 0; i < wanted; ++i) {
      try {
        threads_.emplace_back(work);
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

std::string summary(std::size_t converted, std::size_t failed) {
  std::string line =
      "converted " + std::to_string(converted) + (converted == 1 ? " file" : " files");
  if (failed > 0) line += ", " + std::to_string(failed) + " failed";
  return line + "\n";
}

}  // namespace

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
  Shared shared(tasks_.size(), [this] { return streams_.stopPending(); });
  Workers workers(std::min({shared.count(), static_cast<std::size_t>(jobs), MOST_WORKERS}), [&] {
    while (const std::optional<std::size_t> at = shared.take()) {
      shared.finish(*at, convertTask(tasks_[*at], settings_, paths_, shared.temporaries,
                                     shared.bytesRead(*at)));
    }
  });
  ProgressLine progress(streams_, !quiet && streams_.errorIsTerminal(), shared.count());
  std::size_t reported = 0;
  std::size_t failed = 0;
  while (reported < shared.count()) {
    std::string messages;
    std::string output;
    const std::size_t done = shared.collect(reported, [&](const TaskOutcome& outcome) {
      if (!outcome.warning.empty()) messages += outcome.warning + "\n";
      output += outcome.output;
      if (outcome.converted) return;
      ++failed;
      messages += outcome.message + "\n";
    });
    stopWhenAsked(shared.temporaries);
    if (!output.empty()) streams_.writeOutput(output);
    if (!messages.empty()) streams_.writeError(messages);
    progress.update(
        done, [&] { return shared.totalBytesRead(); }, tasks_[shared.lastStarted()].inputName);
  }
  workers.join();
  streams_.clearStatus();
  if (shared.count() > 1 && !quiet && summarised_) {
    streams_.writeError(summary(shared.count() - failed, failed));
  }
  return failed == 0 ? 0 : 1;
}

void Batch::stopWhenAsked(TemporaryFiles& temporaries) {
  // The temporaries are closed while the stop is still pending: a worker
  // asks for it under their lock before putting a file in place, so taking
  // the signal first would let one slip in between.
  if (!streams_.stopPending()) return;
  temporaries.removeAll(paths_);
  const int signal = streams_.takeStopSignal();
  streams_.clearStatus();
  streams_.endBySignal(signal);
}

}  // namespace swapdoc
