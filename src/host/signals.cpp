#include "host/signals.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "host/ending_signals.h"

namespace swapdoc::host::signals {

namespace {

// Set by the handlers, read and cleared by the program.
volatile std::sig_atomic_t breakPending = 0;
volatile std::sig_atomic_t urgentBreakPending = 0;
volatile std::sig_atomic_t terminationPending = 0;
volatile std::sig_atomic_t suspendPending = 0;
volatile std::sig_atomic_t continuePending = 0;
volatile std::sig_atomic_t resizePending = 0;
std::atomic<bool> anything{false};

int wakePipe[2] = {-1, -1};

// What the crash handler needs, fixed before any crash can happen.
int crashModeFd = -1;
int crashScreenFd = -1;
termios crashMode{};
bool crashModeSaved = false;
char crashReset[128] = {};
std::size_t crashResetLength = 0;

// Ctrl+C and Ctrl+Z, unless found ignored; SIGCONT and SIGWINCH always, since
// they never end the process.
constexpr int TAKEN_UNLESS_IGNORED[] = {SIGINT, SIGTSTP};
constexpr int TAKEN_ALWAYS[] = {SIGCONT, SIGWINCH};

SignalTakeover takeover;
// The faults found ignored: sent from outside, they are ignored still.
volatile std::sig_atomic_t faultIgnored[NSIG] = {};

void wake() {
  const int saved = errno;
  const char byte = 1;
  if (wakePipe[1] >= 0) {
    [[maybe_unused]] const ssize_t ignored = ::write(wakePipe[1], &byte, 1);
  }
  errno = saved;
}

void onSignal(int signal) {
  switch (signal) {
    case SIGINT:
      // A second Ctrl+C while a long conversion keeps the first waiting.
      if (breakPending != 0) urgentBreakPending = 1;
      breakPending = 1;
      break;
    case SIGTSTP:
      suspendPending = 1;
      break;
    case SIGCONT:
      continuePending = 1;
      break;
    case SIGWINCH:
      resizePending = 1;
      break;
    default:
      terminationPending = signal;
  }
  anything.store(true, std::memory_order_relaxed);
  wake();
}

void onCrash(int signal, siginfo_t* info, void*) {
  if (sentFromOutside(info)) {
    if (faultIgnored[signal] == 0) onSignal(signal);
    return;
  }
  if (crashScreenFd >= 0) {
    [[maybe_unused]] const ssize_t ignored = ::write(crashScreenFd, crashReset, crashResetLength);
  }
  if (crashModeFd >= 0 && crashModeSaved) ::tcsetattr(crashModeFd, TCSANOW, &crashMode);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void handle(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  ::sigaction(signal, &action, nullptr);
}

// A descriptor above the standard three, so that the pipe can never stand
// in for standard input or output when one of them was closed.
int aboveStandard(int fd) {
  if (fd > STDERR_FILENO) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ::close(fd);
  return moved;
}

bool take(volatile std::sig_atomic_t& flag) {
  if (flag == 0) return false;
  flag = 0;
  return true;
}

}  // namespace

void install() {
  if (wakePipe[0] < 0 && ::pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) == 0) {
    for (int& fd : wakePipe) fd = aboveStandard(fd);
  }
  takeover.inOnePass([] {
    for (const int signal : TAKEN_UNLESS_IGNORED) takeover.take(signal, onSignal, SA_RESTART);
    for (const int signal : TAKEN_ALWAYS) takeover.set(signal, onSignal, SA_RESTART);
    forEachEndingSignal([](int signal) { takeover.take(signal, onSignal, SA_RESTART); });
    for (const int signal : FAULT_SIGNALS) {
      faultIgnored[signal] = takeover.takeFault(signal, onCrash);
    }
    takeover.set(SIGPIPE, SIG_IGN, 0);
    // A write past the file-size limit fails as a full disk does.
    takeover.set(SIGXFSZ, SIG_IGN, 0);
  });
}

void uninstall() {
  takeover.restore();
}

bool interruptTaken() {
  return takeover.taken(SIGINT);
}

void setCrashRestore(int modeFd, const termios* mode, int screenFd,
                     const std::string& resetSequence) {
  crashModeFd = modeFd;
  crashScreenFd = screenFd;
  crashModeSaved = mode != nullptr;
  if (mode != nullptr) crashMode = *mode;
  crashResetLength = std::min(resetSequence.size(), sizeof crashReset);
  std::memcpy(crashReset, resetSequence.data(), crashResetLength);
}

// A break being acted on answers every Ctrl+C pressed for it.
bool takeBreak() {
  if (!take(breakPending)) return false;
  urgentBreakPending = 0;
  return true;
}
bool takeUrgentBreak() {
  return take(urgentBreakPending);
}

int takeTermination() {
  const int signal = terminationPending;
  terminationPending = 0;
  return signal;
}

bool takeSuspend() {
  return take(suspendPending);
}
bool takeContinue() {
  return take(continuePending);
}
bool takeResize() {
  return take(resizePending);
}

bool anyPending() {
  if (!anything.load(std::memory_order_relaxed)) return false;
  anything.store(false, std::memory_order_relaxed);
  return true;
}

int wakeFd() {
  return wakePipe[0];
}

void drainWake() {
  char scratch[64];
  while (wakePipe[0] >= 0 && ::read(wakePipe[0], scratch, sizeof scratch) > 0) {
  }
}

void stopProcess() {
  handle(SIGTSTP, SIG_DFL, 0);
  std::raise(SIGTSTP);
  handle(SIGTSTP, onSignal, SA_RESTART);
}

void endBySignal(int signal) {
  handle(signal, SIG_DFL, 0);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(signal);
  ::_exit(128 + signal);
}

}  // namespace swapdoc::host::signals
