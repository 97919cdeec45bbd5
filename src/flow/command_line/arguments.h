#pragma once

#include <exception>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "flow/command_line/conversion_run.h"

namespace swapdoc {

// What a command line asks for.
struct Invocation {
  enum class Request { Help, Version, Convert };
  Request request = Request::Convert;
  ConversionChoice choice;
  std::optional<std::string> output;           // -o; "-" is standard output
  std::optional<std::string> outputDirectory;  // -d
  bool force = false;
  bool noClobber = false;  // -n
  bool keepDate = false;   // -k
  bool quiet = false;
  bool linuxText = false;  // --unix
  std::optional<int> jobs;
  std::vector<std::string> files;  // "-" is standard input
  // Whole trees: a directory stands for the files below it (-r), every
  // regular file of them taken (--all) or only those of the command's
  // kind, each passed over named (-v); FILEs read from a list of names
  // (--files0-from, "-" for standard input).
  bool recursive = false;
  bool all = false;
  bool verbose = false;
  std::optional<std::string> filesFrom;
};

// A command line that asks for nothing this program does; the text of the
// message, without the program's name in front.
class UsageError : public std::exception {
 public:
  explicit UsageError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// The arguments after the program's name, in the GNU manner: options and
// FILEs in any order after the command, short options bundled (-fq, -j4),
// long ones with "=" or their value in the next argument and by any prefix
// that names one alone (--str), "--" ending the options. Raises UsageError.
Invocation parseArguments(std::span<const std::string> arguments);

}  // namespace swapdoc
