#pragma once

// The two ways an output waits before it is put in place, as a parameter of
// the tests that run both: printed and named in words.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "host/linux_paths.h"

namespace swapdoc::host {

inline std::string temporariesWord(LinuxPaths::Temporaries temporaries) {
  return temporaries == LinuxPaths::Temporaries::Named ? "Named" : "UnnamedWherePossible";
}

// Found by GoogleTest beside the type, for GetParam() in its messages.
inline void PrintTo(LinuxPaths::Temporaries temporaries, std::ostream* out) {
  *out << temporariesWord(temporaries);
}

}  // namespace swapdoc::host

namespace swapdoc::testing {

inline auto everyTemporaries() {
  return ::testing::Values(host::LinuxPaths::Temporaries::UnnamedWherePossible,
                           host::LinuxPaths::Temporaries::Named);
}

inline std::string temporariesName(
    const ::testing::TestParamInfo<host::LinuxPaths::Temporaries>& tested) {
  return host::temporariesWord(tested.param);
}

}  // namespace swapdoc::testing
