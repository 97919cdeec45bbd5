#pragma once

#include <string>

#include "conversion/document/document_survey.h"
#include "services/files/disk.h"

namespace swapdoc {

// Reads `input` to its end, closes it, and says what it is.
FileSurvey surveyFile(HostFile& input);

// What `info` prints for a FILE, its line end included: "NAME: KIND,
// SIZE, LINES, WORDS" and what a document uses, or one JSON object.
std::string describeFile(const std::string& name, const FileSurvey& survey, bool json);

}  // namespace swapdoc
