/*
 * Cuts a stream of NUL-ended names into strings. next() searches held_ from at_ and calls read()
 * for another block until a NUL or the end turns up. A failure to open is kept by the constructor
 * for the first next() to raise.
 */
#include "flow/command_line/name_list.h"

#include <vector>

#include "flow/command_line/shown_names.h"
#include "services/errors/error_messages.h"
#include "services/errors/run_error.h"

namespace swapdoc {

namespace {

constexpr std::size_t LIST_BLOCK = 1 << 16;

}  // namespace

// A list that cannot be opened fails at its first name, as one that cannot
// be read fails at the name it was read for.
NameList::NameList(const std::string& list, HostPaths& paths)
    : shown_(list == "-" ? "standard input" : shownName(list)) {
  try {
    file_ = (list == "-" ? paths.openStandardInput(FileForm::Records)
                         : paths.openForReading(list, FileForm::Records))
                .file;
  } catch (const PathError& error) {
    failure_ = error.what();
  }
}

NameList::~NameList() = default;

std::optional<std::string> NameList::next() {
  if (failure_) {
    // The words are copied before reset() destroys them. file_ is null here, and ended_ keeps
    // later calls from reading it.
    const std::string words = *failure_;
    failure_.reset();
    ended_ = true;
    throw PathError(PathError::Kind::Other, words);
  }
  for (;;) {
    const std::size_t nul = held_.find('\0', at_);
    if (nul != std::string::npos) {
      std::string name = held_.substr(at_, nul - at_);
      at_ = nul + 1;
      return name;
    }
    // Bytes after the last NUL form a name too: "a\0b" gives "a", "b", then nothing.
    if (ended_) {
      if (at_ >= held_.size()) return std::nullopt;
      std::string name = held_.substr(at_);
      at_ = held_.size();
      return name;
    }
    read();
  }
}

void NameList::read() {
  // Names already returned are dropped; the start of an unfinished one stays to be joined to the
  // next block.
  held_.erase(0, at_);
  at_ = 0;
  std::vector<std::uint8_t> block(LIST_BLOCK);
  std::size_t got = 0;
  try {
    got = file_->read(block);
  } catch (const RunError& error) {
    ended_ = true;
    throw PathError(PathError::Kind::Other, std::string(errorMessage(error.number())));
  }
  if (got == 0) {
    ended_ = true;
    file_->close();
    return;
  }
  held_.append(reinterpret_cast<const char*>(block.data()), got);
}

}  // namespace swapdoc
