#pragma once

#include <memory>
#include <string>

#include "host/run_ending.h"
#include "host/temporary_files.h"
#include "services/files/host_paths.h"

namespace swapdoc::host {

// An output written beside its name. Where the file system has them it is
// an unnamed file (O_TMPFILE) of the output's directory, linked at its name
// once whole, so that nothing stands there meanwhile however the process
// ends; replacing a file, it is linked at a temporary name first and
// exchanged with it. Elsewhere it is a temporary file
// ".swapdoc-OUTPUT.XXXXXX" put into place. A temporary's name is known to
// the run's ending before the file exists, and what a killed run left of
// this output's temporaries goes before a new one is made.
class LinuxOutput : public PendingOutput {
 public:
  // Raises PathError.
  // What `leftovers` knows of this output's temporaries goes first.
  LinuxOutput(const std::string& path, FileForm form, unsigned permissions, bool unnamed,
              Leftovers& leftovers);
  ~LinuxOutput() override;
  LinuxOutput(const LinuxOutput&) = delete;
  LinuxOutput& operator=(const LinuxOutput&) = delete;

  std::unique_ptr<HostFile> takeFile() override { return std::move(file_); }
  void putInPlace(bool replace, const std::optional<FileTimes>& times) override;

 private:
  bool openUnnamed();
  // Whatever stands at a temporary name goes, and the descriptor closes.
  void discard() noexcept;
  void openNamed();
  void linkInPlace(bool replace);
  void renameInPlace(bool replace);
  int replaceFrom(const char* from);
  static void removeTemporary(const char* name) noexcept;

  std::string path_;
  std::string directory_;
  std::string owner_;  // the output's own name, which its temporaries carry
  // The output itself, held open to the end: the file the converter
  // writes is a second descriptor of it, closed when the writing is done.
  int fd_ = -1;
  std::unique_ptr<ending::TemporaryName> name_;  // a named output's
  std::unique_ptr<HostFile> file_;
};

}  // namespace swapdoc::host
