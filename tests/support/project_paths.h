#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// Where the tests find the built program and the real WordStar documents
// beside the project. Each test program is built with SWAPDOC_SOURCE_DIR
// and SWAPDOC_BUILD_DIR.
namespace swapdoc::testing {

inline const std::filesystem::path SAMPLES =
    std::filesystem::path(SWAPDOC_SOURCE_DIR) / "../shared/samples";

// SWAPDOC_BINARY where it is set (the sanitizers' tree runs its own).
inline std::string swapdocBinary() {
  const char* binary = std::getenv("SWAPDOC_BINARY");
  return binary != nullptr ? binary : SWAPDOC_BUILD_DIR "/swapdoc";
}

}  // namespace swapdoc::testing
