#include "host/linux_pandoc.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/run_ending.h"
#include "services/errors/run_error.h"
#include "services/files/host_paths.h"

namespace swapdoc::host {

namespace {

constexpr std::size_t BLOCK = 1 << 16;
// As much of pandoc's message as is worth showing.
constexpr std::size_t MESSAGE_LIMIT = 1 << 14;

// Dispositions the child takes back as a new program has them.
constexpr std::array DEFAULT_SIGNALS{SIGINT,   SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE,
                                     SIGXFSZ,  SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD,
                                     SIGWINCH, SIGALRM, SIGUSR1, SIGUSR2, SIGCONT};

void closeDescriptor(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      // As a file that finds no descriptor: worth another try later.
      if (errno == EMFILE || errno == ENFILE) {
        throw PathError(PathError::Kind::TooManyFiles, "Too many open files");
      }
      raiseError(errors::DEVICE_IO_ERROR);
    }
    read = ends[0];
    write = ends[1];
  }
  ~Pipe() {
    closeDescriptor(read);
    closeDescriptor(write);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
};

// A write to a pipe whose reader has gone fails with EPIPE instead of
// stopping the run by SIGPIPE: the signal is held off this thread for the
// write and taken back if the write raised it.
ssize_t writeToPipe(int fd, const std::uint8_t* bytes, std::size_t count) {
  sigset_t pipeSignal;
  sigset_t previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  const ssize_t written = ::write(fd, bytes, count);
  const int error = errno;
  if (written < 0 && error == EPIPE) {
    const timespec none{};
    ::sigtimedwait(&pipeSignal, nullptr, &none);
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  return written;
}

// pandoc's message as one line of a failure: its lines joined by blanks,
// any other control character shown as "?", so that nothing it says moves
// the cursor or sets the terminal's modes.
std::string oneLine(std::string_view said) {
  std::string line;
  for (const char c : said) {
    const auto code = static_cast<unsigned char>(c);
    const bool blank = c == '\n' || c == '\r' || c == '\t' || c == ' ';
    if (blank) {
      if (!line.empty() && line.back() != ' ') line += ' ';
    } else {
      line += code < 0x20 || code == 0x7F ? '?' : c;
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// One run of pandoc, and the file its JSON is read from.
class PandocRun : public HostFile {
 public:
  PandocRun(const std::vector<std::string>& arguments, HostFile* input) : input_(input) {
    Pipe in;
    Pipe out;
    Pipe errors;
    start(arguments, input != nullptr ? in.read : -1, out.write, errors.write);
    if (input != nullptr) {
      std::swap(toPandoc_, in.write);
      ::fcntl(toPandoc_, F_SETFL, ::fcntl(toPandoc_, F_GETFL) | O_NONBLOCK);
    }
    std::swap(fromPandoc_, out.read);
    std::swap(messages_, errors.read);
  }
  ~PandocRun() override { end(); }

  std::size_t read(std::span<std::uint8_t> into) override {
    while (fromPandoc_ >= 0) {
      std::array<pollfd, 3> watched{};
      nfds_t count = 0;
      watched[count++] = {fromPandoc_, POLLIN, 0};
      if (messages_ >= 0) watched[count++] = {messages_, POLLIN, 0};
      if (toPandoc_ >= 0) watched[count++] = {toPandoc_, POLLOUT, 0};
      if (::poll(watched.data(), count, -1) < 0) {
        if (errno == EINTR) continue;
        raiseError(errors::DEVICE_IO_ERROR);
      }
      for (nfds_t at = 1; at < count; ++at) {
        if (watched[at].revents == 0) continue;
        if (watched[at].fd == messages_) takeMessage();
        if (watched[at].fd == toPandoc_) feed();
      }
      if (watched[0].revents == 0) continue;
      const ssize_t got = ::read(fromPandoc_, into.data(), into.size());
      if (got > 0) return static_cast<std::size_t>(got);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) raiseError(errors::DEVICE_IO_ERROR);
      finish();
    }
    return 0;
  }

  void write(std::span<const std::uint8_t>) override { raiseError(errors::BAD_FILE_MODE); }
  void close() override { end(); }
  FileIdentity identity() const override { return {}; }

 private:
  void start(const std::vector<std::string>& arguments, int in, int out, int errors) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in >= 0) {
      posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    } else {
      posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : DEFAULT_SIGNALS) sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    int failed = 0;
    {
      // No stop falls between the start and the id's being known.
      ending::Window window;
      place_.starting();
      failed = ::posix_spawnp(&child_, argv[0], &actions, &attributes, argv.data(), environ);
      place_.started(failed == 0 ? child_ : 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
      child_ = -1;
      throw PandocMissing(std::strerror(failed));
    }
  }

  // The input to pandoc a block at a time, as far as its pipe takes it.
  void feed() {
    if (pending_.empty()) {
      pending_.resize(BLOCK);
      pending_.resize(input_->read(pending_));
      sent_ = 0;
      if (pending_.empty()) {
        closeDescriptor(toPandoc_);
        return;
      }
    }
    const ssize_t written =
        writeToPipe(toPandoc_, pending_.data() + sent_, pending_.size() - sent_);
    if (written < 0) {
      // pandoc has stopped reading; what it says of why follows.
      if (errno != EAGAIN && errno != EINTR) closeDescriptor(toPandoc_);
      return;
    }
    sent_ += static_cast<std::size_t>(written);
    if (sent_ == pending_.size()) pending_.clear();
  }

  void takeMessage() {
    std::array<char, 4096> block;
    const ssize_t got = ::read(messages_, block.data(), block.size());
    if (got < 0 && errno == EINTR) return;
    if (got <= 0) {
      closeDescriptor(messages_);
      return;
    }
    const std::size_t room = MESSAGE_LIMIT - std::min(MESSAGE_LIMIT, said_.size());
    said_.append(block.data(), std::min(room, static_cast<std::size_t>(got)));
  }

  // pandoc's output has ended: its message is read to the end and the
  // child reaped.
  void finish() {
    closeDescriptor(fromPandoc_);
    closeDescriptor(toPandoc_);
    while (messages_ >= 0) takeMessage();
    const int status = reap();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    throw PandocFailure(failureWords(status));
  }

  std::string failureWords(int status) const {
    std::string words = oneLine(said_);
    if (!words.empty()) return words;
    if (WIFSIGNALED(status)) {
      return "pandoc was ended by signal " + std::to_string(WTERMSIG(status));
    }
    return "pandoc ended with status " + std::to_string(WEXITSTATUS(status));
  }

  int reap() {
    place_.clear();
    int status = 0;
    while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    child_ = -1;
    return status;
  }

  // A pandoc that still runs is killed: nothing it would write is wanted.
  void end() {
    closeDescriptor(toPandoc_);
    closeDescriptor(fromPandoc_);
    closeDescriptor(messages_);
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      reap();
    }
  }

  HostFile* input_;
  ending::ChildPlace place_;
  pid_t child_ = -1;
  int toPandoc_ = -1;
  int fromPandoc_ = -1;
  int messages_ = -1;
  std::vector<std::uint8_t> pending_;
  std::size_t sent_ = 0;
  std::string said_;
};

class LinuxPandoc : public Pandoc {
 public:
  std::vector<std::string> inputFormats() override {
    std::string listed;
    try {
      PandocRun run({"pandoc", "--list-input-formats"}, nullptr);
      std::vector<std::uint8_t> block(BLOCK);
      while (const std::size_t got = run.read(block)) {
        listed.append(reinterpret_cast<const char*>(block.data()), got);
      }
    } catch (const PathError& error) {
      // No descriptor for its pipes: pandoc could not be asked, which is
      // the run's failure, not swapdoc's.
      throw PandocFailure(error.what());
    }
    std::vector<std::string> formats;
    std::size_t start = 0;
    for (std::size_t end = listed.find('\n'); end != std::string::npos;
         start = end + 1, end = listed.find('\n', start)) {
      if (end > start) formats.push_back(listed.substr(start, end - start));
    }
    return formats;
  }

  std::unique_ptr<HostFile> readAsJson(const std::string& format, HostFile& input) override {
    return std::make_unique<PandocRun>(
        std::vector<std::string>{"pandoc", "--from", format, "--to", "json"}, &input);
  }
};

}  // namespace

std::unique_ptr<Pandoc> makeLinuxPandoc() {
  return std::make_unique<LinuxPandoc>();
}

}  // namespace swapdoc::host
