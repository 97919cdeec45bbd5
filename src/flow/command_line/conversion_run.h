#pragma once

#include <memory>
#include <optional>

#include "conversion/conversion_state.h"
#include "conversion/dos_to_wordstar.h"
#include "conversion/markdown/markdown_writer.h"
#include "conversion/wordstar_to_dos.h"
#include "flow/command_line/pandoc_run.h"
#include "flow/command_line/unseen_host.h"
#include "flow/machine.h"
#include "flow/program_state.h"

namespace swapdoc {

// What the command line does with each FILE: the dialogue's two
// directions, Markdown, or a description of the file.
enum class Direction { ToWordStar, ToDos, ToMarkdown, Info };

// What the dialogue would have been told: the direction and, for WordStar
// to DOS, the answers to its two questions; how Markdown is written; and
// whether `info` speaks JSON; for `to-ws --from`, the document's format and
// the layout written.
struct ConversionChoice {
  Direction direction = Direction::ToWordStar;
  ConversionOptions options;
  MarkdownOptions markdown;
  bool json = false;
  std::optional<FromDocument> from;
};

// One conversion in a machine of its own, as a fresh start of the program
// would run it once the dialogue has opened its two files: the same store
// and its limits, the same converters, the same end mark and records.
class ConversionRun {
 public:
  explicit ConversionRun(ConversionPace pace = ConversionPace::AtOnce);

  // Reads `input` on channel 1 and writes `output` on channel 2, then closes
  // both as the completion step does. A failure raises its number; the
  // files are then closed as the end of a run closes them.
  void convert(const ConversionChoice& choice, std::unique_ptr<HostFile> input,
               std::unique_ptr<HostFile> output);
  // The WordStar sequences the conversion found damaged and read on as text.
  const DamagedSequences& damagedSequences() const { return wordStarToDos_.damagedSequences(); }

 private:
  UnseenHost host_;
  Machine machine_;
  ProgramState state_;
  ConversionContext conversion_;
  DosToWordStar dosToWordStar_;
  WordStarToDos wordStarToDos_;
};

}  // namespace swapdoc
