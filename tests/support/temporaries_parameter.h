#pragma once

// The two ways an output waits before it is put in place, as a parameter of
// the tests that run both, printed in words: ctest names each test by it
// (`Temporaries/CommandLines.X/Named`).

#include <gtest/gtest.h>

#include <ostream>

#include "host/linux_paths.h"

namespace swapdoc::host {

// Found by GoogleTest beside the type, for GetParam() in its messages.
inline void PrintTo(LinuxPaths::Temporaries temporaries, std::ostream* out) {
  *out << (temporaries == LinuxPaths::Temporaries::Named ? "Named" : "UnnamedWherePossible");
}

}  // namespace swapdoc::host

namespace swapdoc::testing {

inline auto everyTemporaries() {
  return ::testing::Values(host::LinuxPaths::Temporaries::UnnamedWherePossible,
                           host::LinuxPaths::Temporaries::Named);
}

}  // namespace swapdoc::testing
