// What the host's permissions make of a run: outputs' modes under umasks
// other than 022, and -n where the user cannot write the directory.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "e2e_support.h"

namespace swapdoc::testing {
namespace {

int shellIn(const TemporaryDirectory& drive, const std::string& command) {
  return runShell("cd " + shellQuoted(drive.path().string()) +
                  " && SWAPDOC=" + shellQuoted(swapdocBinary()) + " && " + command);
}

unsigned modeOf(const std::filesystem::path& file) {
  struct stat status {};
  EXPECT_EQ(::stat(file.c_str(), &status), 0) << file;
  return status.st_mode & 07777;
}

// A FILE's output has the FILE's permissions whatever the umask; one from
// standard input, and the dialogue's, a new file's: 0666 less the umask.
TEST(Permissions, OutputModesUnderUmasksOtherThan022) {
  for (const unsigned mask : {0077u, 0002u, 0027u, 0000u}) {
    TemporaryDirectory drive;
    drive.write("b.ws", "b\r\n\x1a");
    ASSERT_EQ(::chmod(drive.file("b.ws").c_str(), 0640), 0);
    char umask[8];
    std::snprintf(umask, sizeof umask, "%03o", mask);
    ASSERT_EQ(shellIn(drive, std::string("umask ") + umask +
                                 " && $SWAPDOC to-dos b.ws && $SWAPDOC to-dos -o in.txt < b.ws"
                                 " && printf '1\\nb.ws\\nDIALOG.WS\\nx\\n' | $SWAPDOC"
                                 " > /dev/null"),
              0)
        << umask;
    EXPECT_EQ(modeOf(drive.file("b.txt")), 0640u) << umask;
    EXPECT_EQ(modeOf(drive.file("in.txt")), 0666u & ~mask) << umask;
    EXPECT_EQ(modeOf(drive.file("DIALOG.WS")), 0666u & ~mask) << umask;
  }
}

// Where the user cannot write the directory, -n still skips the FILE whose
// output is there, and a FILE whose output is not fails in the host's
// words, with nothing left behind.
TEST(Permissions, NoClobberInADirectoryTheUserCannotWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "runs the program as another user, which needs root";
  TemporaryDirectory drive;
  drive.write("a.ws", "a\r\n\x1a");
  drive.write("b.ws", "b\r\n\x1a");
  ASSERT_EQ(shellIn(drive, "$SWAPDOC to-dos a.ws"), 0);
  const std::string before = drive.read("a.txt");
  ASSERT_EQ(shellIn(drive, "chown -R 65534 . && chmod 555 ."), 0);
  EXPECT_EQ(shellIn(drive,
                    "setpriv --reuid=65534 --regid=65534 --clear-groups "
                    "$SWAPDOC to-dos -n a.ws b.ws 2> /tmp/swapdoc-permissions-err.$$ ; "
                    "status=$?; chmod 755 .; mv /tmp/swapdoc-permissions-err.$$ err; "
                    "exit $status"),
            1);
  EXPECT_EQ(drive.read("err"),
            "swapdoc: b.ws: output b.txt: Permission denied\n"
            "converted 0 files, 1 skipped, 1 failed\n");
  EXPECT_EQ(drive.read("a.txt"), before);
  EXPECT_FALSE(drive.exists("b.txt"));
  EXPECT_FALSE(temporaryFilesIn(drive));
  EXPECT_EQ(shellIn(drive,
                    "setpriv --reuid=65534 --regid=65534 --clear-groups "
                    "$SWAPDOC to-dos -n -q a.ws"),
            0)
      << "only skipped";
}

}  // namespace
}  // namespace swapdoc::testing
