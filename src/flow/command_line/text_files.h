#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "conversion/markdown/text_sink.h"
#include "services/files/disk.h"
#include "services/files/host_paths.h"

namespace swapdoc {

// A scratch file that could not be made or written: the words after the
// FILE's name, and whether no descriptor was left just then.
struct ScratchFailure {
  std::string words;
  bool shortOfFiles = false;
};

// Text to a file, in blocks.
class FileSink : public TextSink {
 public:
  explicit FileSink(HostFile& file) : file_(file) {}
  void write(std::string_view text) override;
  void flush();

 private:
  HostFile& file_;
  std::string buffer_;
};

// Notes' texts in a scratch file of `paths`, made when the first block of
// them is full; raises ScratchFailure for its faults.
class ScratchSpill : public SpillStore {
 public:
  explicit ScratchSpill(HostPaths& paths) : paths_(paths) {}
  void write(std::string_view text) override;
  void copyInto(TextSink& out) override;

 private:
  void flush();

  HostPaths& paths_;
  std::unique_ptr<ScratchFile> file_;
  std::string buffer_;
};

}  // namespace swapdoc
