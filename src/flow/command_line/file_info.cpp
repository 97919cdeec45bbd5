/*
 * Reads a file block by block into a surveyor and words the finished survey as one line, plain or
 * JSON. surveyFile comes first; describeFile only formats and touches no file. The plain line
 * leaves out what does not apply to the kind of file, while the JSON object keeps its keys for
 * every kind and gains "file_bytes" only for a name that is not valid UTF-8.
 */
#include "flow/command_line/file_info.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "flow/command_line/shown_names.h"

namespace swapdoc {

namespace {

// 65536 bytes per read, so the buffer stays the same size however long the file is.
constexpr std::size_t BLOCK = 1 << 16;

std::string counted(std::uint64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::vector<std::string_view> enhancementNames(const FileSurvey& survey) {
  std::vector<std::string_view> names;
  for (std::size_t at = 0; at < ENHANCEMENT_KINDS; ++at) {
    // The position in `enhancements` is taken as the enumerator's value, so Enhancement has to
    // count from 0 without gaps. The names come out in that order.
    if (survey.enhancements[at]) names.push_back(enhancementName(static_cast<Enhancement>(at)));
  }
  return names;
}

bool isDocument(const FileSurvey& survey) {
  return survey.kind == FileKind::WordStar4 || survey.kind == FileKind::WordStar5;
}

// Decides for the plain line only; the JSON object gives lines and words for every kind.
bool hasLines(const FileSurvey& survey) {
  return survey.kind != FileKind::NotText && survey.kind != FileKind::Empty;
}

// A JSON string: quotes, backslashes and control codes escaped, and each
// byte that is not part of valid UTF-8 (a name in another character set)
// as the replacement character U+FFFD.
std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const std::size_t length = utf8Length(text.substr(at));
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else if (length == 0) {
      out += "\\ufffd";
    } else {
      out.append(text.substr(at, length));
    }
    at += std::max<std::size_t>(length, 1);
  }
  return out + "\"";
}

bool validUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8Length(text.substr(at));
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// A name's bytes as numbers, for a name that no JSON string holds exactly.
std::string jsonBytes(std::string_view text) {
  std::string out = "[";
  for (const char byte : text) {
    if (out.size() > 1) out += ",";
    // Without the cast a byte above 127 would come out negative where char is signed: E9 (hex) has
    // to give 233, not -23.
    out += std::to_string(static_cast<unsigned char>(byte));
  }
  return out + "]";
}

std::string jsonList(const auto& items) {
  std::string out = "[";
  for (const auto& item : items) {
    // Longer than the opening bracket means that an item is already there; an empty list stays
    // "[]".
    if (out.size() > 1) out += ",";
    out += jsonString(item);
  }
  return out + "]";
}

std::string asJson(const std::string& name, const FileSurvey& survey) {
  std::string out = "{\"file\":" + jsonString(name);
  if (!validUtf8(name)) out += ",\"file_bytes\":" + jsonBytes(name);
  out += ",\"kind\":" + jsonString(fileKindName(survey.kind));
  // null says that the kind has no printer name at all; a WordStar 5 file with an empty one gives
  // "" here, and asText then says nothing of a printer.
  out += ",\"printer\":" +
         (survey.kind == FileKind::WordStar5 ? jsonString(survey.printerName) : "null");
  out += ",\"bytes\":" + std::to_string(survey.bytes);
  out += ",\"lines\":" + std::to_string(survey.lines);
  out += ",\"words\":" + std::to_string(survey.words);
  out += ",\"enhancements\":" + jsonList(enhancementNames(survey));
  out += ",\"dot_commands\":" + jsonList(survey.dotCommands);
  out += ",\"damaged_sequences\":" + std::to_string(survey.damagedSequences);
  return out + "}\n";
}

std::string asText(const std::string& name, const FileSurvey& survey) {
  std::string out = name + ": " + std::string(fileKindName(survey.kind));
  if (survey.kind == FileKind::WordStar5 && !survey.printerName.empty()) {
    out += " for printer " + survey.printerName;
  }
  out += ", " + counted(survey.bytes, "byte", "bytes");
  if (hasLines(survey)) {
    out += ", " + counted(survey.lines, "line", "lines");
    out += ", " + counted(survey.words, "word", "words");
  }
  if (isDocument(survey)) {
    const std::vector<std::string_view> enhancements = enhancementNames(survey);
    if (!enhancements.empty()) {
      out += ", enhancements:";
      for (const std::string_view enhancement : enhancements) out += " " + std::string(enhancement);
    }
    if (!survey.dotCommands.empty()) {
      out += ", dot commands:";
      for (const std::string& command : survey.dotCommands) out += " " + command;
    }
  }
  if (survey.damagedSequences > 0) {
    out += ", " + counted(survey.damagedSequences, "damaged sequence", "damaged sequences");
  }
  return out + "\n";
}

}  // namespace

FileSurvey surveyFile(HostFile& input) {
  DocumentSurveyor surveyor;
  // The same buffer serves every read, and only the `got` bytes filled this time are passed on. A
  // read of 0 bytes ends the loop, so an empty file reaches finish() with nothing fed.
  std::vector<std::uint8_t> block(BLOCK);
  while (const std::size_t got = input.read(block)) surveyor.feed(std::span(block.data(), got));
  input.close();
  return surveyor.finish();
}

std::string describeFile(const std::string& name, const std::string& shownName,
                         const FileSurvey& survey, bool json) {
  return json ? asJson(name, survey) : asText(shownName, survey);
}

}  // namespace swapdoc
