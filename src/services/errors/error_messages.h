#pragma once

#include <string_view>

#include "services/errors/error_number.h"

namespace swapdoc {

// The message of an error number, exactly as the report shows it;
// "Unprintable error" for a number without an entry.
std::string_view errorMessage(ErrorNumber number);

}  // namespace swapdoc
