// The Debian package installs the program, its manual page, changelog and
// copyright; the installed program converts a file through a scripted
// session; lintian finds nothing wrong with the package.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "e2e_support.h"

namespace swapdoc::testing {
namespace {

// The package of this build tree, made by cpack into `scratch`; empty when
// that failed, with cpack's words in scratch's cpack.log.
std::string packageOf(TemporaryDirectory& scratch) {
  const std::string packages = (scratch.path() / "packages").string();
  if (runShell("cpack -G DEB --config " + shellQuoted(SWAPDOC_BUILD_DIR "/CPackConfig.cmake") +
               " -B " + shellQuoted(packages) + " > " +
               shellQuoted(scratch.file("cpack.log").string()) + " 2>&1") != 0) {
    return "";
  }
  for (const auto& entry : std::filesystem::directory_iterator(packages)) {
    if (entry.path().extension() == ".deb") return entry.path().string();
  }
  return "";
}

// cpack comes with cmake, dpkg-deb with dpkg.
void requirePackagingTools() {
  ASSERT_TRUE(installed("cpack")) << "cpack is not installed: install the package cmake";
  ASSERT_TRUE(installed("dpkg-deb")) << "dpkg-deb is not installed: install the package dpkg";
}

TEST(Package, InstalledIntoATemporaryRootItRuns) {
  ASSERT_NO_FATAL_FAILURE(requirePackagingTools());
  TemporaryDirectory scratch;
  const std::string package = packageOf(scratch);
  ASSERT_FALSE(package.empty()) << scratch.read("cpack.log");
  const std::filesystem::path root = scratch.path() / "root";
  ASSERT_EQ(runShell("dpkg-deb -x " + shellQuoted(package) + " " + shellQuoted(root.string())), 0);
  const std::filesystem::path program = root / "usr/bin/swapdoc";
  ASSERT_TRUE(std::filesystem::exists(program));
  for (const char* file :
       {"usr/share/man/man1/swapdoc.1.gz", "usr/share/bash-completion/completions/swapdoc",
        "usr/share/doc/swapdoc/changelog.gz", "usr/share/doc/swapdoc/copyright",
        "usr/share/swapdoc/page-break.lua"}) {
    EXPECT_TRUE(std::filesystem::exists(root / file)) << file;
  }
  // The package, its changelog's newest entry and its manual page name one
  // version.
  ASSERT_EQ(runShell("dpkg-deb -f " + shellQuoted(package) + " Version > " +
                     shellQuoted(scratch.file("version").string()) + " && zcat " +
                     shellQuoted((root / "usr/share/doc/swapdoc/changelog.gz").string()) + " " +
                     shellQuoted((root / "usr/share/man/man1/swapdoc.1.gz").string()) + " > " +
                     shellQuoted(scratch.file("documents").string())),
            0);
  std::string version = scratch.read("version");
  version.erase(version.find_last_not_of('\n') + 1);
  const std::string documents = scratch.read("documents");
  EXPECT_EQ(documents.rfind("swapdoc (" + version + ") ", 0), 0u) << documents.substr(0, 80);
  EXPECT_NE(documents.find("\"swapdoc " + version + "\""), std::string::npos)
      << "the manual page's version";
  ASSERT_TRUE(installed("man")) << "man is not installed: install the package man-db";
  ASSERT_EQ(runShell("MANWIDTH=80 man -l " +
                     shellQuoted((root / "usr/share/man/man1/swapdoc.1.gz").string()) + " > " +
                     shellQuoted(scratch.file("page").string()) + " 2>&1"),
            0);
  EXPECT_NE(scratch.read("page").find("swapdoc - convert between DOS text and WordStar documents"),
            std::string::npos);

  TemporaryDirectory drive;
  drive.write("IN.TXT", "one\r\ntwo\r\n\x1a");
  ASSERT_EQ(runShell("cd " + shellQuoted(drive.path().string()) +
                     " && printf '1\\nIN.TXT\\nOUT.WS\\nx\\n' | " + shellQuoted(program.string()) +
                     " > log"),
            0);
  EXPECT_NE(drive.read("log").find("\nDone!\n"), std::string::npos);
  EXPECT_EQ(drive.read("OUT.WS").substr(0, 11), "one\x8d\ntwo\r\n\x1a");
}

// The package that `make package` ships, from the release build: no error,
// no warning, and the program shows every hardening lintian looks for.
#if SWAPDOC_RELEASE_BUILD
TEST(Package, LintianFindsNothingToReport) {
  ASSERT_NO_FATAL_FAILURE(requirePackagingTools());
  ASSERT_TRUE(installed("lintian")) << "lintian is not installed: install the package lintian";
  TemporaryDirectory scratch;
  const std::string package = packageOf(scratch);
  ASSERT_FALSE(package.empty()) << scratch.read("cpack.log");
  const int status =
      runShell("lintian --fail-on error,warning --display-info " + shellQuoted(package) + " > " +
               shellQuoted(scratch.file("lintian").string()) + " 2>&1");
  // A line of its own for every tag, the first one too.
  const std::string report = "\n" + scratch.read("lintian");
  EXPECT_EQ(status, 0) << report;
  EXPECT_EQ(report.find("\nE: "), std::string::npos) << report;
  EXPECT_EQ(report.find("\nW: "), std::string::npos) << report;
  EXPECT_EQ(report.find("hardening-"), std::string::npos) << report;
}
#endif

}  // namespace
}  // namespace swapdoc::testing
