#include "conversion/from_pandoc/pandoc_json_reader.h"

#include <nlohmann/json.hpp>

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

class BlockStream {
 public:
  explicit BlockStream(WordStarDocumentWriter& writer) : writer_(writer) {}

  // Whether to keep what was just parsed in the tree being built.
  bool step(int depth, json::parse_event_t event, json& parsed) {
    using Event = json::parse_event_t;
    if (depth > DEEPEST) {
      throw DocumentError(std::string(NOT_PANDOC) + ": nested more than " +
                          std::to_string(DEEPEST) + " deep");
    }
    if (depth == 0 && event == Event::array_start) {
      throw DocumentError("pandoc JSON of an API version before 1.18 is not understood" +
                          std::string(UNDERSTOOD));
    }
    if (depth == 1 && event == Event::key) {
      key_ = parsed.get<std::string>();
      return true;
    }
    if (depth == 1 && key_ == "pandoc-api-version" &&
        (event == Event::array_end || event == Event::value)) {
      checkVersion(parsed);
      versionSeen_ = true;
      return true;
    }
    if (depth == 1 && key_ == "meta" && event == Event::object_end) return false;
    // A block is written as soon as it is whole, once the version is
    // known; before that it waits in the tree.
    if (depth == 2 && key_ == "blocks" && event == Event::object_end && versionSeen_) {
      writer_.block(parsed);
      return false;
    }
    return true;
  }

  // What waited for the version, once the whole document is read.
  void finish(const json& document) {
    if (!document.is_object() || !versionSeen_) {
      throw DocumentError(std::string(NOT_PANDOC) + ": no pandoc-api-version");
    }
    if (!document.contains("blocks") || !document["blocks"].is_array()) {
      throw DocumentError(std::string(NOT_PANDOC) + ": no blocks");
    }
    for (const json& block : document["blocks"]) writer_.block(block);
  }

 private:
  WordStarDocumentWriter& writer_;
  std::string key_;
  bool versionSeen_ = false;
};

}  // namespace

void readPandocJson(std::istream& input, WordStarDocumentWriter& writer) {
  BlockStream stream(writer);
  try {
    const json document =
        json::parse(input, [&](int depth, json::parse_event_t event, json& parsed) {
          return stream.step(depth, event, parsed);
        });
    stream.finish(document);
  } catch (const json::parse_error& error) {
    // Its own words would show what was read, which may be anything.
    throw DocumentError(std::string(NOT_PANDOC) + ": not JSON at byte " +
                        std::to_string(error.byte));
  } catch (const json::exception& error) {
    throw DocumentError(std::string(NOT_PANDOC) + ": an element of an unexpected shape (" +
                        described(error) + ")");
  }
}

}  // namespace swapdoc
