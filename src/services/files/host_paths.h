#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/files/disk.h"
#include "services/files/scratch_file.h"

namespace swapdoc {

// How a file by host path holds its text. `LinuxText` is a Linux text file
// seen as the DOS text it stands for: read, a line may end in LF alone,
// which reads as CR LF; written, CR LF becomes LF, the end mark and the
// record filler after it are left out, and bytes 128 to 255 are written as
// their PC characters in UTF-8.
enum class FileForm { Records, LinuxText };

// A file by host path that could not be opened, made or put in place, in
// the host's own words ("No such file or directory"). `TooManyFiles`: the
// process, or the system, has no descriptor left for it just now.
class PathError : public std::exception {
 public:
  enum class Kind { Exists, TooManyFiles, Other };
  PathError(Kind kind, std::string words) : kind_(kind), words_(std::move(words)) {}
  Kind kind() const { return kind_; }
  const char* what() const noexcept override { return words_.c_str(); }

 private:
  Kind kind_;
  std::string words_;
};

// A moment as the host's file times give it.
struct FileTime {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
};

// When a file was last read and last changed.
struct FileTimes {
  FileTime accessed;
  FileTime modified;
};

// What stands at a host path.
struct PathStatus {
  enum class Kind { RegularFile, Directory, SymbolicLink, Other };
  Kind kind = Kind::Other;
  FileIdentity identity;
  unsigned permissions = 0;  // read, write and execute for user, group and other
  FileTimes times;
};

// One name in a directory and what stands there, a symbolic link as itself.
struct DirectoryEntry {
  std::string name;
  PathStatus::Kind kind = PathStatus::Kind::Other;
  FileIdentity identity;
};

// A file opened for reading, and what stood there when it was opened.
struct OpenInput {
  std::unique_ptr<HostFile> file;
  PathStatus status;
};

// An output being written while nothing stands at its name: it appears
// there, whole, only when put in place. One dropped before is gone, and so
// is every one not yet in place when a signal stops the run.
class PendingOutput {
 public:
  virtual ~PendingOutput() = default;
  // The file to write, once.
  virtual std::unique_ptr<HostFile> takeFile() = 0;
  // Once that file is closed: gives the output `times` when there are
  // any, then puts it at its name. Without `replace` whatever stands there
  // is left alone and PathError of kind Exists is raised. A stop that has
  // come ends the run here instead, the output not in place.
  virtual void putInPlace(bool replace, const std::optional<FileTimes>& times) = 0;
};

// Files by host path for the command line: names of any length in any
// directory, standard input and output. Opening and placing raise
// PathError; reading and writing the files raise the system's numbers as
// every HostFile does.
class HostPaths {
 public:
  virtual ~HostPaths() = default;

  virtual OpenInput openForReading(const std::string& path, FileForm form) = 0;
  virtual OpenInput openStandardInput(FileForm form) = 0;
  virtual std::unique_ptr<HostFile> openStandardOutput(FileForm form) = 0;
  // Nothing when no file stands at the path. `statusOf` follows a
  // symbolic link to what it names; `statusOfEntry` gives the link itself.
  virtual std::optional<PathStatus> statusOf(const std::string& path) = 0;
  virtual std::optional<PathStatus> statusOfEntry(const std::string& path) = 0;
  virtual std::optional<PathStatus> statusOfStandardInput() = 0;
  virtual std::optional<PathStatus> statusOfStandardOutput() = 0;
  // Standard output is a pipe or socket that nobody reads any more.
  virtual bool standardOutputGone() = 0;
  // Standard output was closed when the run began.
  virtual bool standardOutputClosed() { return false; }
  // Raises PathError when `path` names no directory that can be entered.
  virtual void checkDirectory(const std::string& path) = 0;
  // The output to stand at `path` once whole, with those permissions, or
  // a new file's (0666 less the umask) when none are given.
  virtual std::unique_ptr<PendingOutput> createOutput(const std::string& path, FileForm form,
                                                      std::optional<unsigned> permissions) = 0;
  // The entries of the directory at `path`, but "." and "..", in the
  // order of their names' bytes; raises PathError.
  virtual std::vector<DirectoryEntry> listDirectory(const std::string& path) {
    static_cast<void>(path);
    throw PathError(PathError::Kind::Other, "Operation not supported");
  }
  // The directory at `path` and those above it that are missing, made
  // with a new directory's permissions (0777 less the umask); raises
  // PathError.
  virtual void makeDirectories(const std::string& path) {
    static_cast<void>(path);
    throw PathError(PathError::Kind::Other, "Operation not supported");
  }
  // A file to put text aside in while a conversion runs; raises PathError.
  virtual std::unique_ptr<ScratchFile> openScratch() = 0;
};

}  // namespace swapdoc
