#include "launched_program.h"

#include <csignal>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tmux_pane.h"

namespace swapdoc::testing {

namespace {

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void startChild(const std::filesystem::path& directory, int input, const char* output,
                             const std::filesystem::path& errors, char* const* argv,
                             const Launch& launch) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_DFL;
  for (int number = 1; number < NSIG; ++number) ::sigaction(number, &action, nullptr);
  action.sa_handler = SIG_IGN;
  for (const int number : launch.ignored) ::sigaction(number, &action, nullptr);
  sigset_t mask;
  sigemptyset(&mask);
  for (const int number : launch.blocked) sigaddset(&mask, number);
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  // A process group of its own, which the test ends whole.
  ::setpgid(0, 0);
  // The signals that dump core end it without leaving one behind.
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  if (::chdir(directory.c_str()) != 0) ::_exit(127);
  if (input < 0) input = ::open("/dev/null", O_RDONLY);
  const int out = launch.keptOutput ? ::open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644)
                                    : ::open("/dev/null", O_WRONLY);
  const int error = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (input < 0 || out < 0 || error < 0 || ::dup2(input, STDIN_FILENO) < 0 ||
      ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(error, STDERR_FILENO) < 0) {
    ::_exit(127);
  }
  ::execv(argv[0], argv);
  ::_exit(127);
}

}  // namespace

LaunchedProgram::LaunchedProgram(const std::filesystem::path& directory,
                                 const std::vector<std::string>& arguments, Launch launch) {
  std::vector<std::string> words{swapdocBinary()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::filesystem::path errors = directory / "stderr";
  const std::string output = (directory / "stdout").string();
  int pipe[2] = {-1, -1};
  if (launch.pipedInput && ::pipe2(pipe, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  pid_ = ::fork();
  if (pid_ == 0) startChild(directory, pipe[0], output.c_str(), errors, argv.data(), launch);
  if (pipe[0] >= 0) ::close(pipe[0]);
  input_ = pipe[1];
  if (pid_ < 0) throw std::runtime_error("no fork");
  ::setpgid(pid_, pid_);
}

// The end of its input is the polite end; then its process group is killed,
// whatever it ignores and even if held stopped. The program is reaped only
// now, so that the group's number stays its own until then.
LaunchedProgram::~LaunchedProgram() {
  endInput();
  if (pid_ > 0) {
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

// A program that has ended makes the write fail instead of ending the test.
void LaunchedProgram::feed(const std::string& bytes) {
  const auto before = std::signal(SIGPIPE, SIG_IGN);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(input_, bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) break;
    done += static_cast<std::size_t>(wrote);
  }
  std::signal(SIGPIPE, before);
  if (done < bytes.size()) throw std::runtime_error("the program stopped reading");
}

void LaunchedProgram::endInput() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
}

void LaunchedProgram::signal(int number) {
  ::kill(pid_, number);
}

bool LaunchedProgram::inSignalMask(const std::string& field, int number) const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field + ":", 0) == 0) {
      return ((std::stoull(line.substr(field.size() + 1), nullptr, 16) >> (number - 1)) & 1) != 0;
    }
  }
  return false;
}

bool LaunchedProgram::ignores(int number) const {
  return inSignalMask("SigIgn", number);
}

bool LaunchedProgram::catches(int number) const {
  return inSignalMask("SigCgt", number);
}

std::optional<int> LaunchedProgram::waitForExit(std::chrono::milliseconds timeout) {
  const std::optional<int> status = waitStatus(timeout);
  if (!status) return std::nullopt;
  return WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
}

// The program is left unreaped (WNOWAIT), so that its process group's number
// stays its own until the group is ended.
std::optional<int> LaunchedProgram::waitStatus(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!status_) {
    siginfo_t ended{};
    const int failed =
        ::waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOHANG | WNOWAIT);
    if (failed == 0 && ended.si_pid == pid_) {
      status_ = ended.si_code == CLD_EXITED ? W_EXITCODE(ended.si_status, 0)
                                            : W_EXITCODE(0, ended.si_status) |
                                                  (ended.si_code == CLD_DUMPED ? WCOREFLAG : 0);
    } else if (failed != 0 || std::chrono::steady_clock::now() >= deadline) {
      return std::nullopt;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return status_;
}

}  // namespace swapdoc::testing
