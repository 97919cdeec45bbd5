#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "services/files/disk.h"

namespace swapdoc {

// pandoc could not be started (not installed, or not on PATH), in the
// host's words.
class PandocMissing : public std::exception {
 public:
  explicit PandocMissing(std::string words) : words_(std::move(words)) {}
  const char* what() const noexcept override { return words_.c_str(); }

 private:
  std::string words_;
};

// pandoc ran and failed: its own message.
class PandocFailure : public std::exception {
 public:
  explicit PandocFailure(std::string words) : words_(std::move(words)) {}
  const char* what() const noexcept override { return words_.c_str(); }

 private:
  std::string words_;
};

// pandoc, the converter that reads a document of any modern format into
// its own JSON, run as a program of its own.
class Pandoc {
 public:
  virtual ~Pandoc() = default;
  // The formats it reads, as `pandoc --list-input-formats` names them.
  // Raises PandocMissing, or PandocFailure.
  virtual std::vector<std::string> inputFormats() = 0;
  // `pandoc -f format -t json` fed the bytes of `input`: its JSON is read
  // from the file returned, whose last read (of none) comes only once
  // pandoc has ended well; where it failed, that read raises PandocFailure
  // with pandoc's own message. Closing or dropping the file ends a pandoc
  // still running. Raises PandocMissing; reading `input` raises as it does.
  virtual std::unique_ptr<HostFile> readAsJson(const std::string& format, HostFile& input) = 0;
};

}  // namespace swapdoc
