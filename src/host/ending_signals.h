#pragma once

#include <csignal>

#include <pthread.h>

#include <unistd.h>

namespace swapdoc::host {

// The signals whose default action ends the process, other than the faults
// below: each asks a run to end, the dialogue with every output closed and
// the terminal restored, the command line with every unfinished output
// removed, and then the process ends by that same signal. The real-time
// signals are among them (forEachEndingSignal).
inline constexpr int ENDING_SIGNALS[] = {SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1, SIGUSR2,   SIGALRM,
                                         SIGXCPU, SIGVTALRM, SIGPROF, SIGPWR,  SIGSTKFLT, SIGIO};

// A fault of the program itself; the same signal sent by another process is
// a request to end like the ones above.
inline constexpr int FAULT_SIGNALS[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS, SIGTRAP};

template <typename Each>
void forEachEndingSignal(Each each) {
  for (const int signal : ENDING_SIGNALS) each(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) each(signal);
}

// Sent by another process (kill, sigqueue), not raised by a fault or by the
// process itself.
inline bool sentFromOutside(const siginfo_t* info) {
  return info != nullptr &&
         (info->si_code == SI_USER || info->si_code == SI_QUEUE || info->si_code == SI_TKILL) &&
         info->si_pid != ::getpid();
}

// The signals a run has taken over, and what each was before, to put back
// at the end. A signal found ignored (nohup, `trap '' HUP`, the SIGINT of a
// background job under a shell without job control) is left ignored:
// whoever started the program asked for that.
class SignalTakeover {
 public:
  // Handles `signal` unless it was found ignored; whether it is handled.
  bool take(int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    return install(signal, action, true);
  }
  // Handles a fault of the program whatever it was found to be, since a
  // real fault ends the process even when ignored; whether it was found
  // ignored, and so is to be ignored when another process sends it.
  bool takeFault(int signal, void (*handler)(int, siginfo_t*, void*)) {
    struct sigaction action {};
    action.sa_sigaction = handler;
    action.sa_flags = SA_SIGINFO;
    install(signal, action, false);
    return foundIgnored(signal);
  }
  // Sets `signal`'s disposition whatever it was found to be, for a signal
  // that never ends the process (SIGWINCH) or one that must not (SIGPIPE,
  // SIGXFSZ: a failed write reports it).
  void set(int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    install(signal, action, false);
  }
  bool taken(int signal) const { return signal > 0 && signal < NSIG && changed_[signal]; }

  // Runs `takes`, the takes and sets of a whole table, with every signal
  // held back meanwhile: each is then set in one call that also tells what
  // it was, and one found ignored is put back before any signal can come
  // in. Outside it, each signal is asked first and set after.
  template <typename Takes>
  void inOnePass(Takes takes) {
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    const bool held = ::pthread_sigmask(SIG_BLOCK, &all, &previous) == 0;
    holding_ = held;
    takes();
    holding_ = false;
    if (held) ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }

  // Every signal changed back to what it was found to be.
  void restore() {
    for (int signal = 1; signal < NSIG; ++signal) {
      if (!changed_[signal]) continue;
      ::sigaction(signal, &found_[signal], nullptr);
      changed_[signal] = false;
    }
  }

 private:
  static bool ignoring(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
  }
  bool foundIgnored(int signal) const { return taken(signal) && ignoring(found_[signal]); }

  bool install(int signal, struct sigaction& action, bool unlessIgnored) {
    if (signal <= 0 || signal >= NSIG) return false;
    sigemptyset(&action.sa_mask);
    struct sigaction before {};
    if (holding_) {
      if (::sigaction(signal, &action, &before) != 0) return false;
      if (unlessIgnored && ignoring(before) && !changed_[signal]) {
        // Ignored again before it could come: one that came is dropped.
        ::sigaction(signal, &before, nullptr);
        return false;
      }
    } else {
      if (::sigaction(signal, nullptr, &before) != 0) return false;
      if (unlessIgnored && ignoring(before) && !changed_[signal]) return false;
      if (::sigaction(signal, &action, nullptr) != 0) return false;
    }
    if (!changed_[signal]) found_[signal] = before;
    changed_[signal] = true;
    return true;
  }

  struct sigaction found_[NSIG] {};
  bool changed_[NSIG] = {};
  bool holding_ = false;
};

}  // namespace swapdoc::host
