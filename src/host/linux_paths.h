#pragma once

#include "services/files/host_paths.h"

namespace swapdoc::host {

// Files by host path on Linux. Outputs are made with the permissions a new
// file gets here (0666 less the umask), whatever stood at their name before.
class LinuxPaths : public HostPaths {
 public:
  // Reads the umask and fills a closed standard input, output or error
  // with /dev/null, so that no file opened later takes its number: to be
  // made before any other thread runs. A closed standard stream stays
  // closed to the conversions ("Bad file descriptor").
  LinuxPaths();

  std::unique_ptr<HostFile> openForReading(const std::string& path, FileForm form) override;
  std::unique_ptr<HostFile> openStandardInput(FileForm form) override;
  std::unique_ptr<HostFile> openStandardOutput(FileForm form) override;
  std::optional<PathStatus> statusOf(const std::string& path) override;
  std::optional<PathStatus> statusOfStandardInput() override;
  std::optional<PathStatus> statusOfStandardOutput() override;
  void checkDirectory(const std::string& path) override;
  TemporaryFile createBeside(const std::string& path, FileForm form) override;
  void putInPlace(const std::string& temporary, const std::string& path, bool replace) override;
  void remove(const std::string& path) noexcept override;
  std::unique_ptr<ScratchFile> openScratch() override;

 private:
  unsigned newFileMode_;
  bool inputClosed_ = false;
  bool outputClosed_ = false;
};

}  // namespace swapdoc::host
