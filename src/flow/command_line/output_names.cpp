#include "flow/command_line/output_names.h"

#include <algorithm>
#include <vector>

#include "services/text/ascii.h"

namespace swapdoc {

namespace {

bool hasCapital(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return isUpperCase(c); });
}

bool hasLetter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return isLetter(c); });
}

// CHAP.001, CHAP.002: the versions of one document, kept apart.
bool numbered(std::string_view extension) {
  return !extension.empty() && std::all_of(extension.begin(), extension.end(),
                                           [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string outputNameFor(std::string_view fileName, Direction direction) {
  const std::size_t dot = fileName.rfind('.');
  const bool hasExtension = dot != std::string_view::npos && dot > 0;
  const std::string_view stem =
      hasExtension && !numbered(fileName.substr(dot + 1)) ? fileName.substr(0, dot) : fileName;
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

std::string lexicallyNormal(std::string_view path) {
  if (path.empty()) return {};
  const bool rooted = path.front() == '/';
  std::vector<std::string_view> names;
  // Whether the last name leaves a slash after it: a trailing slash, a
  // trailing ".", or a ".." that took away the name before it.
  bool slashAfter = false;
  for (std::size_t start = 0;;) {
    const std::size_t slash = path.find('/', start);
    const std::string_view name = path.substr(start, slash - start);
    const bool last = slash == std::string_view::npos;
    if (name.empty() || name == ".") {
      slashAfter = slashAfter || last;
    } else if (name != "..") {
      names.push_back(name);
      slashAfter = false;
    } else if (!names.empty() && names.back() != "..") {
      names.pop_back();
      slashAfter = true;
    } else {
      if (!rooted) names.push_back(name);
      slashAfter = false;
    }
    if (last) break;
    start = slash + 1;
  }
  std::string normal = rooted ? "/" : "";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) normal += '/';
    normal += names[i];
  }
  if (names.empty()) return rooted ? normal : ".";
  if (slashAfter && names.back() != "..") normal += '/';
  return normal;
}

}  // namespace swapdoc
