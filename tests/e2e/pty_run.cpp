#include "pty_run.h"

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tmux_pane.h"

extern char** environ;

namespace swapdoc::testing {

namespace {

constexpr auto TIMEOUT = std::chrono::seconds(10);

std::vector<std::string> environmentFor(const std::vector<std::string>& changes) {
  std::vector<std::string> result{"TERM=xterm-256color", "LC_ALL=C.UTF-8"};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    if (variable.rfind("TERM=", 0) != 0 && variable.rfind("LC_ALL=", 0) != 0) {
      result.push_back(variable);
    }
  }
  for (const std::string& change : changes) {
    const std::string name = change.substr(0, change.find('=') + 1);
    std::erase_if(result, [&](const std::string& v) { return v.rfind(name, 0) == 0; });
    if (change.size() > name.size()) result.push_back(change);
  }
  return result;
}

void drain(int fd, std::string& into) {
  char bytes[4096];
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 0) <= 0 || (ready.revents & POLLIN) == 0) return;
    const ssize_t got = ::read(fd, bytes, sizeof bytes);
    if (got <= 0) return;
    into.append(bytes, static_cast<std::size_t>(got));
  }
}

void writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) throw std::runtime_error("cannot type into the terminal");
    done += static_cast<std::size_t>(wrote);
  }
}

}  // namespace

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

PtyRun::Result PtyRun::run() const {
  Result result;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  int controller = -1;
  int terminal = -1;
  if (::openpty(&controller, &terminal, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  ::tcgetattr(terminal, &result.before);
  writeAll(controller, typedBeforeStart);
  int input[2] = {-1, -1};
  int output[2] = {-1, -1};
  if (!terminalIn && ::pipe(input) != 0) throw std::runtime_error("no pipe");
  if (!terminalOut && ::pipe(output) != 0) throw std::runtime_error("no pipe");

  const std::vector<std::string> variables = environmentFor(environment);
  std::vector<char*> envp;
  for (const std::string& v : variables) envp.push_back(const_cast<char*>(v.c_str()));
  envp.push_back(nullptr);
  std::vector<std::string> words = command;
  if (words.empty()) words.push_back(swapdocBinary());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    ::ioctl(terminal, TIOCSCTTY, 0);
    ::dup2(terminalIn ? terminal : input[0], STDIN_FILENO);
    ::dup2(terminalOut ? terminal : output[1], STDOUT_FILENO);
    ::dup2(terminal, STDERR_FILENO);
    ::closefrom(STDERR_FILENO + 1);
    // A crash ends it without leaving a core file behind.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  if (!terminalIn) {
    ::close(input[0]);
    writeAll(input[1], keys);
    ::close(input[1]);
  }
  if (!terminalOut) ::close(output[1]);

  const auto deadline = std::chrono::steady_clock::now() + TIMEOUT;
  bool typed = !terminalIn;
  // The child is left unreaped until its session is ended below, so that
  // its number, the session's, is not given to another process meanwhile.
  siginfo_t ending{};
  while (ending.si_pid != child && std::chrono::steady_clock::now() < deadline) {
    drain(controller, result.terminal);
    if (!terminalOut) drain(output[0], result.piped);
    termios now{};
    ::tcgetattr(terminal, &now);
    if (!typed && (now.c_lflag & ICANON) == 0) {
      // The program has taken the terminal.
      result.outputProcessingWhileRunning = (now.c_oflag & OPOST) != 0;
      writeAll(controller, keys);
      typed = true;
    }
    ending = {};
    ::waitid(P_PID, static_cast<id_t>(child), &ending, WEXITED | WNOHANG | WNOWAIT);
    if (ending.si_pid != child) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const bool ended = ending.si_pid == child;
  // Whatever the program started in its session goes with it, and so does
  // the program itself when it did not end in time.
  ::kill(-child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  drain(controller, result.terminal);
  if (!terminalOut) {
    drain(output[0], result.piped);
    ::close(output[0]);
  }
  ::tcgetattr(terminal, &result.after);
  ::close(terminal);
  ::close(controller);
  result.status = !ended ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace swapdoc::testing
