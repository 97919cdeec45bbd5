#pragma once

#include <string>

#include "conversion/document/document_survey.h"
#include "services/files/disk.h"

namespace swapdoc {

// Reads `input` to its end, closes it, and says what it is.
FileSurvey surveyFile(HostFile& input);

// What `info` prints for a FILE, its line end included: "NAME: KIND,
// SIZE, LINES, WORDS" and what a document uses, the FILE named as messages
// show it (`shownName`), or one JSON object holding its name as given
// ("-" for standard input). A JSON string holds a name that is not UTF-8
// with U+FFFD for each stray byte, and "file_bytes" then gives its bytes
// as numbers.
std::string describeFile(const std::string& name, const std::string& shownName,
                         const FileSurvey& survey, bool json);

}  // namespace swapdoc
