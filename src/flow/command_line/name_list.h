#pragma once

#include <memory>
#include <optional>
#include <string>

#include "services/files/host_paths.h"

namespace swapdoc {

// The names of a --files0-from list, each ended by NUL (the last may lack
// it), read a block at a time as they are wanted, so that a list of any
// length takes little memory.
class NameList {
 public:
  // `list` is a path, or "-" for standard input.
  NameList(const std::string& list, HostPaths& paths);
  ~NameList();
  NameList(const NameList&) = delete;
  NameList& operator=(const NameList&) = delete;

  // The next name, or nothing at the list's end; raises PathError for a
  // list that cannot be opened or read.
  std::optional<std::string> next();
  // The list as messages name it.
  const std::string& shown() const { return shown_; }

 private:
  void read();

  std::string shown_;
  std::unique_ptr<HostFile> file_;
  std::optional<std::string> failure_;
  std::string held_;
  std::size_t at_ = 0;
  bool ended_ = false;
};

}  // namespace swapdoc
