// The Debian package installs the program and its manual page; the
// installed program converts a file through a scripted session.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "e2e_support.h"

namespace swapdoc::testing {
namespace {

TEST(Package, InstalledIntoATemporaryRootItRuns) {
  const std::string build = SWAPDOC_BUILD_DIR;
  if (runShell("command -v cpack >/dev/null && command -v dpkg-deb >/dev/null") != 0) {
    GTEST_SKIP() << "cpack or dpkg-deb is missing";
  }
  TemporaryDirectory scratch;
  const std::string packages = (scratch.path() / "packages").string();
  const std::string root = (scratch.path() / "root").string();
  ASSERT_EQ(runShell("cpack -G DEB --config " + shellQuoted(build + "/CPackConfig.cmake") + " -B " +
                     shellQuoted(packages) + " > " +
                     shellQuoted(scratch.file("cpack.log").string()) + " 2>&1"),
            0)
      << scratch.read("cpack.log");
  ASSERT_EQ(
      runShell("dpkg-deb -x " + shellQuoted(packages) + "/swapdoc_*.deb " + shellQuoted(root)), 0);
  const std::filesystem::path installed = std::filesystem::path(root) / "usr/bin/swapdoc";
  ASSERT_TRUE(std::filesystem::exists(installed));
  EXPECT_TRUE(
      std::filesystem::exists(std::filesystem::path(root) / "usr/share/man/man1/swapdoc.1"));

  TemporaryDirectory drive;
  drive.write("IN.TXT", "one\r\ntwo\r\n\x1a");
  ASSERT_EQ(runShell("cd " + shellQuoted(drive.path().string()) +
                     " && printf '1\\nIN.TXT\\nOUT.WS\\nx\\n' | " +
                     shellQuoted(installed.string()) + " > log"),
            0);
  EXPECT_NE(drive.read("log").find("\nDone!\n"), std::string::npos);
  EXPECT_EQ(drive.read("OUT.WS").substr(0, 11), "one\x8d\ntwo\r\n\x1a");
}

}  // namespace
}  // namespace swapdoc::testing
