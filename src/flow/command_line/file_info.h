#pragma once

#include <string>

#include "conversion/survey/document_survey.h"
#include "services/files/content_digest.h"
#include "services/files/disk.h"

namespace swapdoc {

// Reads `input` to its end, closes it, and says what it is; with a
// `digests` maker, its SHA-256 too.
FileSurvey surveyFile(HostFile& input, const DigestMaker* digests);

// What `info` prints for a FILE, its line end included: "NAME: KIND,
// SIZE, LINES, WORDS", what a document uses and what shows it is not
// whole, the FILE named as messages show it (`shownName`), or one JSON
// object holding its name as given ("-" for standard input) and all that a
// catalogue records. A JSON string holds a name that is not UTF-8 with
// U+FFFD for each stray byte, and "file_bytes" then gives its bytes as
// numbers.
// The JSON object of a FILE that could not be read, so that a catalogue
// made of the JSON alone still knows of it.
std::string failureJson(const std::string& name, const std::string& words);

std::string describeFile(const std::string& name, const std::string& shownName,
                         const FileSurvey& survey, bool json);

}  // namespace swapdoc
