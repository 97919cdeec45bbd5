#include "flow/command_line/markdown_run.h"

#include <vector>

#include "conversion/markdown/wordstar_reader.h"
#include "flow/command_line/text_files.h"

namespace swapdoc {

namespace {

constexpr std::size_t BLOCK = 1 << 16;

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
