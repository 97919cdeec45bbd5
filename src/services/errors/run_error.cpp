#include "services/errors/run_error.h"

namespace swapdoc {

RunError::RunError(ErrorNumber number)
    : number_(number), description_("error " + std::to_string(number)) {}

void raiseError(ErrorNumber number) {
  throw RunError(number);
}

}  // namespace swapdoc
