#include "flow/command_line/markdown_run.h"

#include <memory>
#include <string>
#include <vector>

#include "conversion/document/wordstar_reader.h"
#include "services/errors/error_messages.h"
#include "services/errors/run_error.h"

namespace swapdoc {

namespace {

constexpr std::size_t BLOCK = 1 << 16;

std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Text to a file, in blocks.
class FileSink : public TextSink {
 public:
  explicit FileSink(HostFile& file) : file_(file) {}
  void write(std::string_view text) override {
    // A block of its own goes as it is.
    if (buffer_.empty() && text.size() >= BLOCK) {
      file_.write(bytesOf(text));
      return;
    }
    buffer_.append(text);
    if (buffer_.size() >= BLOCK) flush();
  }
  void flush() {
    if (buffer_.empty()) return;
    file_.write(bytesOf(buffer_));
    buffer_.clear();
  }

 private:
  HostFile& file_;
  std::string buffer_;
};

// `step` on the scratch file, whose faults are told apart from the
// input's and the output's.
template <typename Step>
auto onScratch(Step step) {
  constexpr std::string_view WORDS = "scratch file for notes: ";
  try {
    return step();
  } catch (const RunError& error) {
    throw ScratchFailure{std::string(WORDS) + std::string(errorMessage(error.number()))};
  } catch (const PathError& error) {
    throw ScratchFailure{std::string(WORDS) + error.what(),
                         error.kind() == PathError::Kind::TooManyFiles};
  }
}

// Notes' texts in a scratch file, made when the first one comes.
class ScratchSpill : public SpillStore {
 public:
  explicit ScratchSpill(HostPaths& paths) : paths_(paths) {}
  void write(std::string_view text) override {
    buffer_.append(text);
    if (buffer_.size() >= BLOCK) flush();
  }
  void copyInto(TextSink& out) override {
    if (!file_) {
      out.write(buffer_);
      buffer_.clear();
      return;
    }
    flush();
    std::vector<std::uint8_t> block(BLOCK);
    while (const std::size_t got = onScratch([&] { return file_->readBack(block); })) {
      out.write(std::string_view(reinterpret_cast<const char*>(block.data()), got));
    }
  }

 private:
  void flush() {
    if (buffer_.empty()) return;
    onScratch([&] {
      if (!file_) file_ = paths_.openScratch();
      file_->write(bytesOf(buffer_));
    });
    buffer_.clear();
  }

  HostPaths& paths_;
  std::unique_ptr<ScratchFile> file_;
  std::string buffer_;
};

}  // namespace

DamagedSequences convertToMarkdown(HostFile& input, HostFile& output, HostPaths& paths,
                                   const MarkdownOptions& options) {
  FileSink sink(output);
  ScratchSpill notes(paths);
  MarkdownWriter writer(sink, notes, options);
  BlockLayout layout(writer, {options.headings, options.comments});
  WordStarReader reader(layout, BareLineFeeds::HardWhereCrsLost);
  std::vector<std::uint8_t> block(BLOCK);
  while (const std::size_t got = input.read(block)) {
    reader.feed(std::span(block.data(), got));
  }
  reader.finish();
  sink.flush();
  input.close();
  output.close();
  return {writer.damagedSequences(), writer.firstDamagedAt()};
}

}  // namespace swapdoc
