#include "services/errors/error_report.h"

#include <string>

#include "services/console/console.h"
#include "services/errors/error_messages.h"

namespace swapdoc {

void errorReport(Console& console, ErrorNumber number, LineNumber line) {
  console.rowEnd();
  console.writeCharacters(errorMessage(number));
  console.writeCharacters(" in line ");
  console.writeCharacters(std::to_string(line));
  console.rowEnd();
}

}  // namespace swapdoc
