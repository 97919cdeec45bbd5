#include "flow/command_line/output_names.h"

#include <algorithm>

#include "services/text/ascii.h"

namespace swapdoc {

namespace {

bool hasCapital(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return isUpperCase(c); });
}

bool hasLetter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return isLetter(c); });
}

}  // namespace

std::string outputNameFor(std::string_view fileName, Direction direction) {
  const std::size_t dot = fileName.rfind('.');
  const bool hasExtension = dot != std::string_view::npos && dot > 0;
  const std::string_view stem = hasExtension ? fileName.substr(0, dot) : fileName;
  const std::string_view extension = hasExtension ? fileName.substr(dot + 1) : std::string_view();
  const bool capitals = hasLetter(extension) ? hasCapital(extension) : hasCapital(fileName);
  std::string name(stem);
  switch (direction) {
    case Direction::ToWordStar:
      name += capitals ? ".WS" : ".ws";
      break;
    case Direction::ToMarkdown:
      name += capitals ? ".MD" : ".md";
      break;
    default:
      name += capitals ? ".TXT" : ".txt";
      break;
  }
  return name;
}

std::string outputPathFor(std::string_view file, Direction direction,
                          const std::optional<std::string>& directory) {
  const std::size_t slash = file.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
  std::string path;
  if (directory) {
    path = *directory;
    if (path.back() != '/') path += '/';
  } else if (slash != std::string_view::npos) {
    path = file.substr(0, slash + 1);
  }
  return path + outputNameFor(name, direction);
}

}  // namespace swapdoc
