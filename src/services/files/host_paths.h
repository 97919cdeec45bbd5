#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>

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
// the host's own words ("No such file or directory").
class PathError : public std::exception {
 public:
  enum class Kind { Exists, Other };
  PathError(Kind kind, std::string words) : kind_(kind), words_(std::move(words)) {}
  Kind kind() const { return kind_; }
  const char* what() const noexcept override { return words_.c_str(); }

 private:
  Kind kind_;
  std::string words_;
};

// What stands at a host path, links followed.
struct PathStatus {
  enum class Kind { RegularFile, Directory, Other };
  Kind kind = Kind::Other;
  FileIdentity identity;
};

// A new file beside an output, to be put in its place once it is whole.
struct TemporaryFile {
  std::unique_ptr<HostFile> file;
  std::string path;
};

// Files by host path for the command line: names of any length in any
// directory, standard input and output. Opening and placing raise
// PathError; reading and writing the files raise the system's numbers as
// every HostFile does.
class HostPaths {
 public:
  virtual ~HostPaths() = default;

  virtual std::unique_ptr<HostFile> openForReading(const std::string& path, FileForm form) = 0;
  virtual std::unique_ptr<HostFile> openStandardInput(FileForm form) = 0;
  virtual std::unique_ptr<HostFile> openStandardOutput(FileForm form) = 0;
  // Nothing when no file stands at the path.
  virtual std::optional<PathStatus> statusOf(const std::string& path) = 0;
  virtual std::optional<PathStatus> statusOfStandardInput() = 0;
  virtual std::optional<PathStatus> statusOfStandardOutput() = 0;
  // Raises PathError when `path` names no directory that can be entered.
  virtual void checkDirectory(const std::string& path) = 0;
  // An empty file in the directory `path` names a file of.
  virtual TemporaryFile createBeside(const std::string& path, FileForm form) = 0;
  // Renames the temporary file to `path`; without `replace` a file there
  // already is left alone and PathError of kind Exists is raised.
  virtual void putInPlace(const std::string& temporary, const std::string& path, bool replace) = 0;
  virtual void remove(const std::string& path) noexcept = 0;
  // A file to put text aside in while a conversion runs; raises PathError.
  virtual std::unique_ptr<ScratchFile> openScratch() = 0;
};

}  // namespace swapdoc
