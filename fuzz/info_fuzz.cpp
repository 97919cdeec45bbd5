// Any file through info's survey. Whatever the blocks it comes in, the
// line and the JSON are the same; the JSON is one valid object a line, its
// counts agree with the survey, it is whole exactly when no sign of
// damage shows, and a file has no pages without lines. The
// first byte chooses a WordStar 5 to 7 header (with a style library
// pointer) and the block size.

#include <cstdint>
#include <string>

#include "conversion/survey/document_survey.h"
#include "flow/command_line/file_info.h"
#include "fuzz_support.h"
#include "support/json_value.h"

namespace {

using namespace swapdoc;

std::string header(std::uint8_t release, std::uint8_t library) {
  std::string bytes(128, '\0');
  bytes[0] = '\x1d';
  bytes[1] = '\x7d';
  bytes[4] = static_cast<char>(release);
  bytes[5] = 'P';
  bytes[17] = static_cast<char>(library);
  bytes[125] = '\x7d';
  bytes[127] = '\x1d';
  return bytes;
}

FileSurvey surveyed(const std::string& bytes, std::size_t block) {
  DocumentSurveyor surveyor;
  for (std::size_t at = 0; at < bytes.size(); at += block) {
    const std::size_t count = std::min(block, bytes.size() - at);
    surveyor.feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at, count));
  }
  return surveyor.finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((choice & 1) != 0) file = header(choice, choice >> 1 & 3) + file;
  const std::size_t block = 1 + (choice >> 2);

  const FileSurvey whole = surveyed(file, file.size() + 1);
  const FileSurvey blocks = surveyed(file, block);
  const std::string json = describeFile("f", "f", whole, true);
  REQUIRE(describeFile("f", "f", blocks, true) == json);
  REQUIRE(describeFile("f", "f", blocks, false) == describeFile("f", "f", whole, false));
  REQUIRE(json.back() == '\n' && json.find('\n') == json.size() - 1);
  const testing::JsonValue object = testing::parseJson(json);
  REQUIRE(object["bytes"].number == static_cast<double>(file.size()));
  REQUIRE(object["lines"].number == static_cast<double>(whole.lines));
  REQUIRE(object["pages"].isNull() || whole.lines > 0);
  // Whole exactly when no sign of damage is there.
  bool marked = false;
  for (const auto& [name, value] : object["damage"].object) {
    marked = marked || value.boolean || value.number != 0;
  }
  REQUIRE(object["whole"].boolean == !marked);
  REQUIRE(object["damaged_sequences"].number == object["damage"]["damaged_sequences"].number);
  return 0;
}
