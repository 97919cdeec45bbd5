/*
 * Keeps one run's inputs and outputs as normal-form paths under a mutex, so that checking an
 * output and recording its owner are one step.
 */
#include "flow/command_line/output_claims.h"

#include "flow/command_line/output_names.h"

namespace swapdoc {

void OutputClaims::addInput(const std::string& input) {
  const std::lock_guard lock(mutex_);
  inputs_.insert(lexicallyNormal(input));
}

std::optional<std::string> OutputClaims::claim(const std::optional<std::string>& input,
                                               const std::string& inputName,
                                               const std::string& output) {
  const std::optional<std::string> from =
      input ? std::optional(lexicallyNormal(*input)) : std::nullopt;
  const std::string to = lexicallyNormal(output);
  const std::lock_guard lock(mutex_);
  // Inserted before the checks, so that even a refused input stays barred to other outputs.
  if (from) inputs_.insert(*from);
  if (inputs_.count(to) != 0 && (!from || *from != to)) return "is one of the files to convert";
  if (const auto owner = owners_.find(to); owner != owners_.end()) {
    // A file tried again claims what it claimed before.
    if (from && owner->second.first == *from) return std::nullopt;
    return "is also the output of " + owner->second.second;
  }
  // A missing input is stored as an empty path. A claim without an input never counts as a retry,
  // so its second claim is refused.
  owners_.emplace(to, std::make_pair(from.value_or(std::string()), inputName));
  return std::nullopt;
}

}  // namespace swapdoc
