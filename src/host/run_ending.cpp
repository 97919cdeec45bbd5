#include "host/run_ending.h"

#include <algorithm>
#include <atomic>
#include <cerrno>

#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include "host/temporary_files.h"
#include "services/files/host_paths.h"

namespace swapdoc::host::ending {

namespace {

// Places enough for the most jobs a run starts, two each (an output and
// a scratch file being made), and the main thread.
constexpr int PLACES = 520;

enum State : int { FREE, BUSY, STANDING };

// One place a cache line, so that jobs at work never share one.
struct alignas(64) Place {
  std::atomic<bool> held{false};
  std::atomic<int> state{FREE};
};

Place places[PLACES];
char names[PLACES][TemporaryName::SIZE];

std::atomic<int> endingSignal{0};
std::atomic<bool> statusShown{false};
sigset_t stopSignals;
bool stopsSet = false;

// A stop pending for this thread or for the process, which the caller
// holds off itself: sent, but not yet handled by any thread.
int stopSent() {
  if (!stopsSet) return 0;
  sigset_t pending;
  sigemptyset(&pending);
  if (::sigpending(&pending) != 0) return 0;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&stopSignals, signal) == 1 && sigismember(&pending, signal) == 1) {
      return signal;
    }
  }
  return 0;
}

thread_local int lastPlace = 0;

// Child processes by id: 0 for none, CHILD_STARTING while one is being
// started.
constexpr int CHILD_PLACES = 520;
constexpr pid_t CHILD_STARTING = -1;
struct alignas(64) ChildSlot {
  std::atomic<bool> held{false};
  std::atomic<pid_t> child{0};
};
ChildSlot children[CHILD_PLACES];

void killChildren() {
  for (ChildSlot& slot : children) {
    pid_t child = slot.child.load();
    for (; child == CHILD_STARTING; child = slot.child.load()) ::sched_yield();
    if (child > 0) ::kill(child, SIGKILL);
  }
}

// What a WaitingOutput's bytes are doing.
enum Writing : int { Idle, WriterWriting, StopTaken };
std::atomic<WaitingOutput*> waitingOutput{nullptr};

// The run is ending on another thread, which is about to end the process.
[[noreturn]] void waitForTheEnd() {
  for (;;) ::pause();
}

}  // namespace

void setStopSignals(const sigset_t& stops) {
  stopSignals = stops;
  stopsSet = true;
}

void setStatusShown(bool shown) {
  statusShown.store(shown, std::memory_order_relaxed);
}

void endRun(int signal) noexcept {
  int none = 0;
  endingSignal.compare_exchange_strong(none, signal);
  // Set before the places are read: a window opening after this sees it
  // and changes nothing, and one open already is waited for.
  if (statusShown.exchange(false, std::memory_order_relaxed)) {
    [[maybe_unused]] const ssize_t ignored =
        ::write(STDERR_FILENO, ERASE_LINE.data(), ERASE_LINE.size());
  }
  for (int at = 0; at < PLACES; ++at) {
    int state = places[at].state.load();
    for (; state == BUSY; state = places[at].state.load()) ::sched_yield();
    // A directory made read-only meanwhile keeps it: the user is told.
    if (state == STANDING && ::unlink(names[at]) != 0 && errno != ENOENT) {
      sayLeftBehind(names[at], nullptr);
    }
  }
  killChildren();
  if (WaitingOutput* output = waitingOutput.load()) output->writeLinesAtStop();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

WaitingOutput::WaitingOutput(int fd, const std::uint8_t* bytes) : fd_(fd), bytes_(bytes) {
  WaitingOutput* none = nullptr;
  registered_ = waitingOutput.compare_exchange_strong(none, this);
}

WaitingOutput::~WaitingOutput() {
  if (!registered_) return;
  int idle = Idle;
  if (!state_.compare_exchange_strong(idle, StopTaken)) waitForTheEnd();
  waitingOutput.store(nullptr);
}

void WaitingOutput::beginWrite() noexcept {
  int idle = Idle;
  if (!state_.compare_exchange_strong(idle, WriterWriting)) waitForTheEnd();
}

void WaitingOutput::endWrite(std::size_t waiting) noexcept {
  waiting_.store(waiting, std::memory_order_release);
  state_.store(Idle);
}

// The stream may be full and its reader slow or stopped: a stop never
// waits on it for long. The lines go in pieces that each fit the room a
// stream that is ready has (PIPE_BUF) and each end at a line end, so that
// wherever the writing has to stop, the stream ends with a whole line.
void WaitingOutput::writeLinesAtStop() noexcept {
  constexpr std::size_t PIECE = PIPE_BUF;
  constexpr long WAIT_NANOSECONDS = 500'000'000;
  int idle = Idle;
  // Mid-write, the writer's block goes as far as the stream took it.
  if (!state_.compare_exchange_strong(idle, StopTaken)) return;
  // Only whole lines: what follows the last line end waits for an end that
  // never comes.
  std::size_t count = waiting_.load(std::memory_order_acquire);
  while (count > 0 && bytes_[count - 1] != '\n') --count;
  timespec started{};
  ::clock_gettime(CLOCK_MONOTONIC, &started);
  for (std::size_t at = 0; at < count;) {
    std::size_t end = std::min(count, at + PIECE);
    while (end > at && bytes_[end - 1] != '\n') --end;
    // A line longer than a piece goes in pieces.
    if (end == at) end = at + PIECE;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const long waited =
        (now.tv_sec - started.tv_sec) * 1'000'000'000L + now.tv_nsec - started.tv_nsec;
    pollfd ready{fd_, POLLOUT, 0};
    const int left = static_cast<int>(std::max(0L, WAIT_NANOSECONDS - waited) / 1'000'000);
    if (::poll(&ready, 1, left) != 1 || (ready.revents & POLLOUT) == 0) return;
    const ssize_t wrote = ::write(fd_, bytes_ + at, end - at);
    if (wrote > 0) {
      at += static_cast<std::size_t>(wrote);
    } else if (wrote < 0 && errno != EINTR) {
      return;
    }
  }
}

bool statusIsShown() noexcept {
  return statusShown.load(std::memory_order_relaxed);
}

TemporaryName::TemporaryName() : index_(-1) {
  for (int step = 0; step < PLACES; ++step) {
    const int at = (lastPlace + step) % PLACES;
    bool held = false;
    if (places[at].held.compare_exchange_strong(held, true)) {
      index_ = at;
      lastPlace = at;
      names[at][0] = '\0';
      return;
    }
  }
  throw PathError(PathError::Kind::TooManyFiles, "Too many open files");
}

TemporaryName::~TemporaryName() {
  places[index_].held.store(false);
}

char* TemporaryName::text() {
  return names[index_];
}

void TemporaryName::setStanding(bool standing) {
  standing_ = standing;
}

ChildPlace::ChildPlace() : index_(-1) {
  for (int at = 0; at < CHILD_PLACES; ++at) {
    bool held = false;
    if (children[at].held.compare_exchange_strong(held, true)) {
      index_ = at;
      return;
    }
  }
  throw PathError(PathError::Kind::TooManyFiles, "Too many processes");
}

ChildPlace::~ChildPlace() {
  clear();
  children[index_].held.store(false);
}

void ChildPlace::starting() {
  children[index_].child.store(CHILD_STARTING);
}

void ChildPlace::started(pid_t child) {
  children[index_].child.store(child);
}

void ChildPlace::clear() {
  children[index_].child.store(0);
}

Window::Window(TemporaryName* name) : name_(name) {
  sigemptyset(&previous_);
  if (stopsSet) ::pthread_sigmask(SIG_BLOCK, &stopSignals, &previous_);
  if (name_ != nullptr) places[name_->index_].state.store(BUSY);
  int signal = endingSignal.load();
  if (signal == 0) signal = stopSent();
  if (signal == 0) return;
  close();
  endRun(signal);
}

Window::~Window() {
  close();
  if (stopsSet) ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void Window::close() {
  if (name_ != nullptr) places[name_->index_].state.store(name_->standing_ ? STANDING : FREE);
}

}  // namespace swapdoc::host::ending
