/*
 * Reads a file once in blocks, giving the same bytes to a surveyor and, where one is wanted, to a
 * digest, then words the resulting survey as one line of text or one JSON object. surveyFile fills
 * the FileSurvey that describeFile prints, so it has to run first; failureJson needs no survey,
 * only a name and the words of the failure. Both forms share the helpers that name enhancements
 * and collect marks of damage. The text leaves out what is absent, while the JSON keeps its keys,
 * file_bytes apart, and writes null, 0 or an empty list.
 */
#include "flow/command_line/file_info.h"

#include <memory>
#include <vector>

#include "flow/command_line/json_text.h"

namespace swapdoc {

namespace {

constexpr std::size_t BLOCK = 1 << 16;
constexpr std::uint64_t RECORD = 128;

// Indexed in step with survey.notes, so the order here must follow that array's. The names are
// singular; both output forms add an "s" for the plural.
constexpr std::array<std::string_view, NOTE_KINDS> NOTE_NAMES{"footnote", "endnote", "annotation",
                                                              "comment"};

// Only a count of exactly 1 takes the singular: 0 gives "0 bytes", 1 gives "1 byte".
std::string counted(std::uint64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// The list holds views, not copies, so the names enhancementName hands out must outlive it.
std::vector<std::string_view> enhancementNames(const FileSurvey& survey) {
  std::vector<std::string_view> names;
  for (std::size_t at = 0; at < ENHANCEMENT_KINDS; ++at) {
    if (survey.enhancements[at]) names.push_back(enhancementName(static_cast<Enhancement>(at)));
  }
  return names;
}

// For these two kinds the text line drops its line and word counts; the JSON writes them whatever
// the kind.
bool hasLines(const FileSurvey& survey) {
  return survey.kind != FileKind::NotText && survey.kind != FileKind::Empty;
}

// What shows the file is not whole, in the words of the line.
std::vector<std::string> marks(const FileSurvey& survey) {
  const Wholeness& whole = survey.whole;
  std::vector<std::string> said;
  if (whole.headerCutShort) said.emplace_back("header cut short");
  if (whole.headerDamaged) said.emplace_back("header damaged");
  if (whole.damagedSequences > 0) {
    // A count of 2 with the first at offset 300 reads "2 damaged sequences (the first at byte
    // 300)".
    said.push_back(counted(whole.damagedSequences, "damaged sequence", "damaged sequences") +
                   " (the first at byte " + std::to_string(whole.firstDamaged.value_or(0)) + ")");
  }
  if (whole.bareLineFeeds > 0) {
    said.push_back(counted(whole.bareLineFeeds, "hard return", "hard returns") + " without CR");
  }
  if (whole.bytesAfterEnd > 0) {
    said.push_back(counted(whole.bytesAfterEnd, "byte", "bytes") + " after the end mark");
  }
  // Set only when there is something to report, so presence is tested and not the value: 44 reads
  // "last record cut short (44 of 128 bytes)".
  if (whole.lastRecordBytes) {
    said.push_back("last record cut short (" + std::to_string(*whole.lastRecordBytes) + " of " +
                   std::to_string(RECORD) + " bytes)");
  }
  if (whole.libraryMisses) said.emplace_back("style library pointer misses");
  if (whole.nulBytes > 0) said.push_back(counted(whole.nulBytes, "NUL byte", "NUL bytes"));
  return said;
}

// Covers the same findings as marks, but writes every key even when nothing was found. A finding
// added to marks needs a key here too, or "whole" would be false with no damage shown to explain
// it.
std::string damageJson(const FileSurvey& survey) {
  const Wholeness& whole = survey.whole;
  const auto flag = [](bool value) { return std::string(value ? "true" : "false"); };
  return "{\"header_cut_short\":" + flag(whole.headerCutShort) +
         ",\"header_damaged\":" + flag(whole.headerDamaged) +
         ",\"damaged_sequences\":" + std::to_string(whole.damagedSequences) +
         ",\"first_damaged_sequence\":" + jsonNumber(whole.firstDamaged) +
         ",\"hard_returns_without_cr\":" + std::to_string(whole.bareLineFeeds) +
         ",\"bytes_after_end_mark\":" + std::to_string(whole.bytesAfterEnd) +
         ",\"last_record_bytes\":" + jsonNumber(whole.lastRecordBytes) +
         ",\"style_library_misses\":" + flag(whole.libraryMisses) +
         ",\"nul_bytes\":" + std::to_string(whole.nulBytes) + "}";
}

std::string notesJson(const FileSurvey& survey) {
  std::string out = "{";
  for (std::size_t at = 0; at < NOTE_KINDS; ++at) {
    if (at > 0) out += ",";
    out += "\"" + std::string(NOTE_NAMES[at]) + "s\":" + std::to_string(survey.notes[at]);
  }
  return out + "}";
}

std::string orNull(bool present, const std::string& text) {
  return present ? jsonString(text) : "null";
}

// Takes the name as given, since a script must be able to match it to its file. When the name is
// not UTF-8, "file" holds replacement characters and "file_bytes" is added to keep the exact
// bytes.
std::string asJson(const std::string& name, const FileSurvey& survey) {
  const bool document = isWordStarDocument(survey.kind);
  const bool header = survey.releaseByte.has_value();
  std::string out = "{\"file\":" + jsonString(name);
  if (!validUtf8(name)) out += ",\"file_bytes\":" + jsonBytes(name);
  out += ",\"kind\":" + jsonString(fileKindName(survey.kind));
  out += ",\"uncertain\":" + std::string(survey.uncertain ? "true" : "false");
  out += ",\"release\":" + orNull(!survey.release.empty(), survey.release);
  out += ",\"release_byte\":" +
         jsonNumber(header ? std::optional<std::uint64_t>(*survey.releaseByte) : std::nullopt);
  // Depends on the header and not on the name: a header with no printer named gives "", no header
  // gives null. The text line drops an empty name either way.
  out += ",\"printer\":" + orNull(header, survey.printerName);
  out += ",\"bytes\":" + std::to_string(survey.bytes);
  out += ",\"sha256\":" + orNull(!survey.sha256.empty(), survey.sha256);
  out += ",\"lines\":" + std::to_string(survey.lines);
  out += ",\"words\":" + std::to_string(survey.words);
  out += ",\"note_words\":" + std::to_string(survey.noteWords);
  out += ",\"pages\":" + jsonNumber(survey.pages);
  out += ",\"notes\":" + notesJson(survey);
  out += ",\"enhancements\":" + jsonList(enhancementNames(survey));
  out += ",\"dot_commands\":" + jsonList(survey.dotCommands);
  out += ",\"title\":" + orNull(!survey.title.empty(), survey.title);
  out += ",\"end_mark\":" + jsonNumber(survey.endMark);
  out += ",\"style_library\":" + jsonNumber(survey.libraryAt);
  out += ",\"wordstar_document\":" + std::string(document ? "true" : "false");
  // True exactly when the text line would carry no mark of damage, because both ask marks.
  out += ",\"whole\":" + std::string(marks(survey).empty() ? "true" : "false");
  out += ",\"damage\":" + damageJson(survey);
  out += ",\"damaged_sequences\":" + std::to_string(survey.whole.damagedSequences);
  return out + "}\n";
}

void addDocumentParts(std::string& out, const FileSurvey& survey) {
  std::string notes;
  for (std::size_t at = 0; at < NOTE_KINDS; ++at) {
    if (survey.notes[at] == 0) continue;
    const std::string kind(NOTE_NAMES[at]);
    // The first kind follows a space and later ones a comma, so two footnotes and one comment give
    // ", notes: 2 footnotes, 1 comment".
    notes += (notes.empty() ? " " : ", ") + counted(survey.notes[at], kind, kind + "s");
  }
  if (!notes.empty()) out += ", notes:" + notes;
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

std::string asText(const std::string& name, const FileSurvey& survey) {
  std::string out = name + ": " + std::string(fileKindName(survey.kind));
  if (survey.uncertain) out += " (uncertain)";
  if (!survey.release.empty()) out += ", release " + survey.release;
  if (!survey.printerName.empty()) out += ", printer " + survey.printerName;
  out += ", " + counted(survey.bytes, "byte", "bytes");
  if (hasLines(survey)) {
    out += ", " + counted(survey.lines, "line", "lines");
    out += ", " + counted(survey.words, "word", "words");
  }
  if (survey.noteWords > 0) out += ", " + counted(survey.noteWords, "word", "words") + " in notes";
  if (survey.pages) out += ", " + counted(*survey.pages, "page", "pages");
  // Notes, enhancements and dot commands are worded only for WordStar documents, though the JSON
  // lists them for any kind.
  if (isWordStarDocument(survey.kind)) addDocumentParts(out, survey);
  for (const std::string& mark : marks(survey)) out += ", " + mark;
  return out + "\n";
}

}  // namespace

// A failed read leaves by exception before the close and the survey's end, so the caller gets no
// partial result. Without a maker no digest is made, and sha256 stays as finish left it.
FileSurvey surveyFile(HostFile& input, const DigestMaker* digests) {
  DocumentSurveyor surveyor;
  const std::unique_ptr<ContentDigest> digest = digests ? digests->sha256() : nullptr;
  std::vector<std::uint8_t> block(BLOCK);
  // A read of 0 bytes ends the file. A block may come back partly filled, so only the first `got`
  // bytes are passed on; the rest is left from an earlier read.
  while (const std::size_t got = input.read(block)) {
    const std::span<const std::uint8_t> bytes(block.data(), got);
    surveyor.feed(bytes);
    if (digest) digest->add(bytes);
  }
  input.close();
  FileSurvey survey = surveyor.finish();
  if (digest) survey.sha256 = digest->hex();
  return survey;
}

// Uses the same "file" and "file_bytes" keys as a described file, so one reader handles both; the
// "error" key, which asJson never writes, tells them apart.
std::string failureJson(const std::string& name, const std::string& words) {
  std::string out = "{\"file\":" + jsonString(name);
  if (!validUtf8(name)) out += ",\"file_bytes\":" + jsonBytes(name);
  return out + ",\"error\":" + jsonString(words) + "}\n";
}

std::string describeFile(const std::string& name, const std::string& shownName,
                         const FileSurvey& survey, bool json) {
  return json ? asJson(name, survey) : asText(shownName, survey);
}

}  // namespace swapdoc
