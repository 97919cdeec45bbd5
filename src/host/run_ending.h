#pragma once

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <sys/types.h>

namespace swapdoc::host::ending {

// How a command-line run ends when a signal stops it: at once, from the
// signal's handler on whichever thread it reaches, even one blocked in a
// read. Every temporary file that stands beside an output is removed, the
// progress line is cleared, and the process ends by that same signal.
// What is done there is only what a handler may do.
//
// A temporary's name is known here before the file exists: the thread that
// makes, renames or removes one does so inside a Window, and the ending
// waits for every open window to close before it removes what is named.

// The signals that stop the run; set before any other thread starts. With
// none set (a run in a test), nothing ever ends it.
void setStopSignals(const sigset_t& stops);
// Whether a status line stands on standard error, to be erased.
void setStatusShown(bool shown);
bool statusIsShown() noexcept;

// Back to the line's start and erase it: how a status line goes.
inline constexpr std::string_view ERASE_LINE = "\r\x1b[K";

// Ends the run by `signal`; safe in a signal handler.
[[noreturn]] void endRun(int signal) noexcept;

// The bytes that wait to be written to standard output where it is a pipe
// (or a terminal, or any stream that is no file): at a stop, the whole lines
// among them go out before the run ends, so that a pipeline's reader gets
// every line converted up to the stop, each whole, as far as the stream
// takes them within half a second (a stopped reader holds no stop up). One output at a time
// takes part; the buffer is its writer's, which says how much of it is
// final and when it writes it.
class WaitingOutput {
 public:
  WaitingOutput(int fd, const std::uint8_t* bytes);
  ~WaitingOutput();
  WaitingOutput(const WaitingOutput&) = delete;
  WaitingOutput& operator=(const WaitingOutput&) = delete;

  // The first `count` bytes are final: a stop may write their lines.
  void setWaiting(std::size_t count) noexcept { waiting_.store(count, std::memory_order_release); }
  // Around the writer's own write of the bytes (and any move of them): no
  // stop writes them meanwhile. Where a stop has taken them, beginWrite
  // waits for the run to end.
  void beginWrite() noexcept;
  void endWrite(std::size_t waiting) noexcept;

  // From the run's ending: the whole lines of what waits, once.
  void writeLinesAtStop() noexcept;

 private:
  int fd_;
  const std::uint8_t* bytes_;
  std::atomic<std::size_t> waiting_{0};
  std::atomic<int> state_{0};
  bool registered_ = false;
};

// A place for the name of one temporary file, held for as long as the file
// may stand at it. There are places enough for every job at once; beyond
// them the constructor raises PathError of kind TooManyFiles.
class TemporaryName {
 public:
  TemporaryName();
  ~TemporaryName();
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;

  static constexpr std::size_t SIZE = 4096;
  // The name, SIZE bytes of room; changed only inside a Window.
  char* text();
  // Inside a Window: whether a file stands at the name when it closes.
  void setStanding(bool standing);

 private:
  friend class Window;
  int index_;
  bool standing_ = false;
};

// A place for a child process the run started, which the ending kills
// so that none outlives the run. The child is started and its id set in a
// Window, and the id cleared before the child is reaped. Beyond the places
// the constructor raises PathError of kind TooManyFiles.
class ChildPlace {
 public:
  ChildPlace();
  ~ChildPlace();
  ChildPlace(const ChildPlace&) = delete;
  ChildPlace& operator=(const ChildPlace&) = delete;

  // Inside a Window, before the child is started: an ending waits.
  void starting();
  // The child started (or none, for 0), still inside that Window.
  void started(pid_t child);
  // Before the child is reaped.
  void clear();

 private:
  int index_;
};

// A stretch in which the calling thread changes what stands in an output's
// directory, so that no stop falls in between: the stop signals are held
// off the thread meanwhile. A stop that has come already ends the run as
// the window opens, and a stop that comes while it is open waits for it.
class Window {
 public:
  explicit Window(TemporaryName* name = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

 private:
  void close();

  TemporaryName* name_;
  sigset_t previous_;
};

}  // namespace swapdoc::host::ending
