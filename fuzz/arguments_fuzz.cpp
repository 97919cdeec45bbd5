// Any command line (arguments split at zero bytes): it parses or is a usage
// error, never more; what parses keeps the rules that hold whatever the
// files are, and every FILE gets an output name of the direction's kind
// (info, which writes nothing, none).

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "flow/command_line/arguments.h"
#include "flow/command_line/output_names.h"
#include "fuzz_support.h"

namespace {

using namespace swapdoc;

bool endsWithExtension(const std::string& name, Direction direction) {
  const std::string lower = direction == Direction::ToWordStar   ? ".ws"
                            : direction == Direction::ToMarkdown ? ".md"
                                                                 : ".txt";
  std::string upper = lower;
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return name.ends_with(lower) || name.ends_with(upper);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.emplace_back();
    } else {
      arguments.back().push_back(static_cast<char>(data[i]));
    }
  }
  Invocation invocation;
  try {
    invocation = parseArguments(arguments);
  } catch (const UsageError& error) {
    REQUIRE(std::string(error.what()).size() > 0);
    return 0;
  }
  if (invocation.request != Invocation::Request::Convert) return 0;
  REQUIRE(arguments.front() == "to-ws" || arguments.front() == "to-dos" ||
          arguments.front() == "to-md" || arguments.front() == "info");
  REQUIRE(!(invocation.output && invocation.outputDirectory));
  REQUIRE(!invocation.output || invocation.files.size() <= 1);
  REQUIRE(std::count(invocation.files.begin(), invocation.files.end(), "-") <= 1);
  REQUIRE(!invocation.jobs || *invocation.jobs >= 1);
  REQUIRE(!invocation.output || !invocation.output->empty());
  const Direction direction = invocation.choice.direction;
  REQUIRE(direction == Direction::ToDos || direction == Direction::ToMarkdown ||
          !invocation.choice.options.stripDotCommands);
  // info writes nothing, so takes no option about outputs.
  if (direction == Direction::Info) {
    REQUIRE(!invocation.output && !invocation.outputDirectory && !invocation.force);
    return 0;
  }
  for (const std::string& file : invocation.files) {
    const std::string path = outputPathFor(file, direction, invocation.outputDirectory);
    REQUIRE(endsWithExtension(path, direction));
    const std::size_t slash = file.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : file.substr(0, slash + 1);
    if (!invocation.outputDirectory) REQUIRE(path.rfind(directory, 0) == 0);
  }
  return 0;
}
