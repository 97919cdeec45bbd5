#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace swapdoc {

// The inputs and outputs of one run, by their paths' normal forms, so that
// no output names another input or another's output: the FILEs named claim
// theirs in their order before anything is written, the files of a walk as
// each is taken for converting. Any thread may claim.
class OutputClaims {
 public:
  void addInput(const std::string& input);
  // Why `output` is refused for `input` (shown as `inputName`), or nothing
  // when it is now that input's: "is one of the files to convert", "is
  // also the output of NAME".
  std::optional<std::string> claim(const std::optional<std::string>& input,
                                   const std::string& inputName, const std::string& output);

 private:
  std::mutex mutex_;
  std::set<std::string> inputs_;
  // Each output's input, by its normal form and as shown.
  std::map<std::string, std::pair<std::string, std::string>> owners_;
};

}  // namespace swapdoc
