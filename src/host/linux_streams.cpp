#include "host/linux_streams.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

#include <unistd.h>

#include "host/run_ending.h"
#include "host/terminal_description.h"
#include "services/errors/run_error.h"

namespace swapdoc::host {

namespace {

using ending::ERASE_LINE;

// Without erasing, a new status line at most this often.
constexpr auto LINE_EVERY = std::chrono::seconds(1);

// A stop ends the run from here.
void onStop(int signal) {
  ending::endRun(signal);
}

// The faults found ignored: sent from outside, they are ignored still.
volatile std::sig_atomic_t faultIgnored[NSIG] = {};

// A fault of the program ends it at once; sent from outside, it is one more
// request to stop.
void onFault(int signal, siginfo_t* info, void*) {
  if (sentFromOutside(info)) {
    if (faultIgnored[signal] == 0) onStop(signal);
    return;
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

bool lineErasing(bool terminal) {
  return terminal && describeTerminal(std::getenv("TERM")).erasesLine;
}

constexpr std::string_view ELLIPSIS = "...";

bool continuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t characters(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return !continuationByte(c); }));
}

// The first and the last `count` characters of a text in UTF-8.
std::string_view front(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t seen = 0; at < text.size(); ++at) {
    if (!continuationByte(text[at]) && seen++ == count) break;
  }
  return text.substr(0, at);
}

std::string_view back(std::string_view text, std::size_t count) {
  std::size_t at = text.size();
  for (std::size_t seen = 0; at > 0 && seen < count;) {
    --at;
    if (!continuationByte(text[at])) ++seen;
  }
  return text.substr(at);
}

// Control characters in a name (a newline, an escape) reach the terminal as
// "?", so that no name can move the cursor or change the terminal's modes.
std::string printable(std::string_view text, bool keepNewlines) {
  std::string shown(text);
  for (char& c : shown) {
    const auto code = static_cast<unsigned char>(c);
    if ((code < 32 || code == 127) && !(keepNewlines && c == '\n')) c = '?';
  }
  return shown;
}

}  // namespace

namespace {

constexpr std::string_view SEPARATOR = ", ";
// The fewest characters of a name worth showing beside the fields, and the
// fewest worth showing at all ("a...z").
constexpr std::size_t NAME_WORTH_SHOWING = 12;
constexpr std::size_t NAME_AT_LEAST = ELLIPSIS.size() + 2;

// The name in `room` characters: whole, or its front and its back (the
// back a character longer, for the name's ending) about an ellipsis.
std::string shortenedName(std::string_view name, std::size_t room) {
  if (characters(name) <= room) return std::string(name);
  const std::size_t kept = room - ELLIPSIS.size();
  const std::size_t head = kept / 2;
  return std::string(front(name, head)) + std::string(ELLIPSIS) +
         std::string(back(name, kept - head));
}

// The shorter forms of a status text, longest first: whole, without its
// label, then without its last fields one by one, each ending in the
// separator as the whole does.
std::vector<std::string_view> shorterTexts(std::string_view text) {
  std::vector<std::string_view> texts{text};
  const std::size_t label = text.find(": ");
  if (label != std::string_view::npos) texts.push_back(text.substr(label + 2));
  std::string_view fields = texts.back();
  if (!fields.ends_with(SEPARATOR)) return texts;
  fields.remove_suffix(SEPARATOR.size());
  for (std::size_t cut = fields.rfind(SEPARATOR); cut != std::string_view::npos;
       cut = fields.rfind(SEPARATOR)) {
    fields = fields.substr(0, cut);
    texts.push_back(texts.back().substr(0, cut + SEPARATOR.size()));
  }
  return texts;
}

}  // namespace

std::string fittedStatus(std::string_view text, std::string_view name, std::size_t columns) {
  const std::string shownText = printable(text, false);
  const std::string shownName = printable(name, false);
  const std::size_t room = columns > 0 ? columns - 1 : 0;
  const std::size_t nameLength = characters(shownName);
  const std::vector<std::string_view> texts = shorterTexts(shownText);
  for (const std::string_view candidate : texts) {
    const std::size_t length = characters(candidate);
    if (length > room) continue;
    if (room - length >= std::min(nameLength, NAME_WORTH_SHOWING)) {
      return std::string(candidate) + shortenedName(shownName, room - length);
    }
  }
  std::string_view last = texts.back();
  const std::size_t length = characters(last);
  if (length + NAME_AT_LEAST <= room) {
    return std::string(last) + shortenedName(shownName, room - length);
  }
  if (last.ends_with(SEPARATOR)) last.remove_suffix(SEPARATOR.size());
  return std::string(front(last, room));
}

LinuxStreams::LinuxStreams()
    : output_(-1, STDOUT_FILENO),
      errors_(-1, STDERR_FILENO),
      errorIsTerminal_(Terminal::isTerminal(STDERR_FILENO)),
      outputIsTerminal_(Terminal::isTerminal(STDOUT_FILENO)),
      erasesLine_(lineErasing(errorIsTerminal_)),
      lastLine_(Clock::now()) {
  sigset_t stops;
  sigemptyset(&stops);
  const auto takeStop = [&](int signal) {
    if (takeover_.take(signal, onStop, SA_RESTART)) sigaddset(&stops, signal);
  };
  // The whole table in one pass, a call a signal.
  takeover_.inOnePass([&] {
    takeStop(SIGINT);
    // Once standard output is gone there is nothing left to convert for.
    takeStop(SIGPIPE);
    forEachEndingSignal(takeStop);
    ending::setStopSignals(stops);
    for (const int signal : FAULT_SIGNALS) {
      faultIgnored[signal] = takeover_.takeFault(signal, onFault);
    }
    // A write past the file-size limit fails that file as a full disk does.
    takeover_.set(SIGXFSZ, SIG_IGN, 0);
  });
}

LinuxStreams::~LinuxStreams() {
  clearStatus();
  takeover_.restore();
}

void LinuxStreams::writeOutput(std::string_view text) {
  if (status_.empty() || !erasesLine_ || !outputIsTerminal_) {
    output_.write(text);
  } else {
    errors_.write(ERASE_LINE);
    output_.write(text);
    errors_.write(status_);
  }
  if (const int error = output_.failure()) {
    raiseError(error == ENOSPC || error == EDQUOT || error == EFBIG ? errors::DISK_FULL
                                                                    : errors::DEVICE_IO_ERROR);
  }
}

void LinuxStreams::writeError(std::string_view lines) {
  const std::string shown = printable(lines, true);
  if (status_.empty() || !erasesLine_) {
    errors_.write(shown);
    return;
  }
  errors_.write(std::string(ERASE_LINE) + shown + status_);
}

void LinuxStreams::showStatus(std::string_view text, std::string_view name) {
  const std::optional<TerminalSize> size = errors_.size();
  std::string drawn = fittedStatus(text, name, size ? static_cast<std::size_t>(size->columns) : 80);
  if (drawn == status_) return;
  if (erasesLine_) {
    setStatus(drawn);
    errors_.write(std::string(ERASE_LINE) + status_);
    return;
  }
  const Clock::time_point now = Clock::now();
  if (now - lastLine_ < LINE_EVERY) return;
  lastLine_ = now;
  status_ = std::move(drawn);
  errors_.write(status_ + "\n");
}

void LinuxStreams::clearStatus() {
  if (status_.empty()) return;
  if (erasesLine_) {
    setStatus({});
    errors_.write(ERASE_LINE);
  } else {
    status_.clear();
  }
}

void LinuxStreams::setStatus(std::string drawn) {
  status_ = std::move(drawn);
  ending::setStatusShown(!status_.empty());
}

}  // namespace swapdoc::host
