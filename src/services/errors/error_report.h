#pragma once

#include "services/errors/error_number.h"
#include "services/errors/program_line.h"

namespace swapdoc {

class Console;

// The one-line report of an error that ends the run, written by the
// character rule so that a long report simply runs on: a row end, the
// message, " in line ", the line's digits, a row end.
void errorReport(Console& console, ErrorNumber number, LineNumber line);

}  // namespace swapdoc
