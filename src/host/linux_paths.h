#pragma once

#include <memory>

#include "host/temporary_files.h"
#include "services/files/host_paths.h"

namespace swapdoc::host {

// Files by host path on Linux. An output is made afresh whatever stood at
// its name before (see LinuxOutput), with the permissions it is given or a
// new file's (0666 less the umask).
class LinuxPaths : public HostPaths {
 public:
  // Outputs are unnamed files until they are in place wherever the file
  // system and /proc allow it, and scratch files wherever the file system
  // does, unless `Named` asks for temporary files by name everywhere.
  enum class Temporaries { UnnamedWherePossible, Named };

  // Reads the umask and fills a closed standard input, output or error
  // with /dev/null, so that no file opened later takes its number: to be
  // made before any other thread runs. A closed standard stream stays
  // closed to the conversions ("Bad file descriptor").
  explicit LinuxPaths(Temporaries temporaries = Temporaries::UnnamedWherePossible);

  OpenInput openForReading(const std::string& path, FileForm form) override;
  OpenInput openStandardInput(FileForm form) override;
  std::unique_ptr<HostFile> openStandardOutput(FileForm form) override;
  std::optional<PathStatus> statusOf(const std::string& path) override;
  std::optional<PathStatus> statusOfEntry(const std::string& path) override;
  std::optional<PathStatus> statusOfStandardInput() override;
  std::optional<PathStatus> statusOfStandardOutput() override;
  bool standardOutputGone() override;
  bool standardOutputClosed() override { return outputClosed_; }
  void checkDirectory(const std::string& path) override;
  std::unique_ptr<PendingOutput> createOutput(const std::string& path, FileForm form,
                                              std::optional<unsigned> permissions) override;
  std::unique_ptr<ScratchFile> openScratch() override;
  std::vector<DirectoryEntry> listDirectory(const std::string& path) override;
  void makeDirectories(const std::string& path) override;

 private:
  unsigned newFileMode_;
  bool unnamed_;
  // A scratch file is never linked anywhere, so needs no /proc.
  bool unnamedScratch_;
  bool inputClosed_ = false;
  bool outputClosed_ = false;
  // What killed runs left beside this run's outputs, by the run's start.
  std::unique_ptr<Leftovers> leftovers_;
};

}  // namespace swapdoc::host
