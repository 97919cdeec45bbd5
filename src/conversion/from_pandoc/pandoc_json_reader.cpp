#include "conversion/from_pandoc/pandoc_json_reader.h"

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace swapdoc {

using nlohmann::json;

namespace {

// The releases of pandoc's document model read here: 1.21 gave tables
// their present shape, 1.23 added figures.
constexpr int API_MAJOR = 1;
constexpr int API_MINOR_FIRST = 21;
constexpr int API_MINOR_LAST = 23;
constexpr std::string_view UNDERSTOOD = " (swapdoc reads 1.21 to 1.23)";
constexpr std::string_view NOT_PANDOC = "not a pandoc JSON document";
// Far deeper than any document nests its lists and quotes, and shallow
// enough that writing the blocks, which recurses, never runs out of stack.
constexpr int DEEPEST = 400;

std::string versionShown(const json& version) {
  std::string shown;
  for (const json& part : version) {
    if (!shown.empty()) shown += '.';
    shown += part.is_number_integer() ? std::to_string(part.get<long long>()) : "?";
  }
  return shown.empty() ? "?" : shown;
}

void checkVersion(const json& version) {
  const bool understood = version.is_array() && version.size() >= 2 &&
                          version[0].is_number_integer() && version[1].is_number_integer() &&
                          version[0].get<long long>() == API_MAJOR &&
                          version[1].get<long long>() >= API_MINOR_FIRST &&
                          version[1].get<long long>() <= API_MINOR_LAST;
  if (!understood) {
    throw DocumentError("pandoc JSON of API version " + versionShown(version) +
                        " is not understood" + std::string(UNDERSTOOD));
  }
}

// nlohmann's words without its own tag in front.
std::string described(const json::exception& error) {
  const std::string words = error.what();
  const auto tagEnd = words.find("] ");
  return tagEnd == std::string::npos ? words : words.substr(tagEnd + 2);
}

// Builds pandoc's document from the parser's events, one top-level block
// at a time, and hands each block to the writer as soon as it is whole
// and the version is known; before that it waits. A tree of its own,
// since the library's filtering parser scans a container's elements again
// whenever one of them ends, which makes a long paragraph cost the square
// of its length.
class BlockStream {
 public:
  using number_integer_t = json::number_integer_t;
  using number_unsigned_t = json::number_unsigned_t;
  using number_float_t = json::number_float_t;
  using string_t = json::string_t;
  using binary_t = json::binary_t;

  explicit BlockStream(WordStarDocumentWriter& writer) : writer_(writer) {}

  // The parser's events, by the names the library calls them.
  // NOLINTBEGIN(readability-identifier-naming)
  bool null() { return value(json(nullptr)); }
  bool boolean(bool truth) { return value(json(truth)); }
  bool number_integer(number_integer_t number) { return value(json(number)); }
  bool number_unsigned(number_unsigned_t number) { return value(json(number)); }
  bool number_float(number_float_t number, const string_t& /*text*/) { return value(json(number)); }
  bool string(string_t& text) { return value(json(std::move(text))); }
  bool binary(binary_t& bytes) { return value(json::binary(std::move(bytes))); }
  bool start_object(std::size_t /*size*/) { return open(json::object()); }
  bool start_array(std::size_t /*size*/) {
    if (open_.empty()) {
      throw DocumentError("pandoc JSON of an API version before 1.18 is not understood" +
                          std::string(UNDERSTOOD));
    }
    return open(json::array());
  }
  bool key(string_t& name) {
    open_.back().key = std::move(name);
    return true;
  }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t byte, const std::string& /*token*/,
                   const nlohmann::detail::exception& /*error*/) {
    // The parser's own words would show what was read, which may be
    // anything.
    throw DocumentError(std::string(NOT_PANDOC) + ": not JSON at byte " + std::to_string(byte));
  }
  // NOLINTEND(readability-identifier-naming)

  // What waited for the version, once the whole document is read.
  void finish() {
    if (!documentSeen_ || !versionSeen_) {
      throw DocumentError(std::string(NOT_PANDOC) + ": no pandoc-api-version");
    }
    if (!blocksSeen_) throw DocumentError(std::string(NOT_PANDOC) + ": no blocks");
    for (const json& block : waiting_) writer_.block(block);
  }

 private:
  struct Container {
    json value;
    std::string key;  // the member being read, in an object
  };

  void checkDepth() const {
    if (open_.size() > DEEPEST) {
      throw DocumentError(std::string(NOT_PANDOC) + ": nested more than " +
                          std::to_string(DEEPEST) + " deep");
    }
  }

  bool value(json&& scalar) {
    checkDepth();
    if (!open_.empty()) place(std::move(scalar));
    return true;
  }

  bool open(json&& container) {
    checkDepth();
    open_.push_back({std::move(container), {}});
    return true;
  }

  bool close() {
    json done = std::move(open_.back().value);
    open_.pop_back();
    if (open_.empty()) {
      documentSeen_ = done.is_object();
    } else {
      place(std::move(done));
    }
    return true;
  }

  void place(json&& element) {
    Container& parent = open_.back();
    if (open_.size() == 1) {
      member(parent.key, element);
    } else if (open_.size() == 2 && open_.front().key == "blocks" && parent.value.is_array()) {
      block(std::move(element));
    } else if (parent.value.is_object()) {
      parent.value[parent.key] = std::move(element);
    } else {
      parent.value.push_back(std::move(element));
    }
  }

  // A member of the document itself; its blocks have gone by then.
  void member(const std::string& name, const json& element) {
    if (name == "pandoc-api-version") {
      checkVersion(element);
      versionSeen_ = true;
    } else if (name == "blocks") {
      blocksSeen_ = element.is_array();
    }
  }

  void block(json&& element) {
    if (versionSeen_) {
      writer_.block(element);
    } else {
      waiting_.push_back(std::move(element));
    }
  }

  WordStarDocumentWriter& writer_;
  std::vector<Container> open_;
  std::vector<json> waiting_;
  bool documentSeen_ = false;
  bool versionSeen_ = false;
  bool blocksSeen_ = false;
};

}  // namespace

void readPandocJson(std::istream& input, WordStarDocumentWriter& writer) {
  BlockStream stream(writer);
  try {
    json::sax_parse(input, &stream);
    stream.finish();
  } catch (const json::exception& error) {
    throw DocumentError(std::string(NOT_PANDOC) + ": an element of an unexpected shape (" +
                        described(error) + ")");
  }
}

}  // namespace swapdoc
