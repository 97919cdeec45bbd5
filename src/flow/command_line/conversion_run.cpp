/*
 * Runs one conversion between DOS text and WordStar in a machine built for it alone: the input is
 * opened, then the output, one of the two converters works through the open channels, and closing
 * them all ends the run.
 */
#include "flow/command_line/conversion_run.h"

#include "flow/program_lines.h"

namespace swapdoc {

ConversionRun::ConversionRun(ConversionPace pace)
    : machine_(HostFacilities{host_, host_, host_, host_, host_}),
      state_(machine_.store, pace),
      conversion_{machine_.console, machine_.answers, machine_.channels, state_.conversion,
                  state_.answer},
      dosToWordStar_(conversion_),
      wordStarToDos_(conversion_) {
  setUpProgramState(state_, machine_.store);
}

void ConversionRun::convert(const ConversionChoice& choice, std::unique_ptr<HostFile> input,
                            std::unique_ptr<HostFile> output) {
  ChannelTable& channels = machine_.channels;
  atLine(lines::OPEN_INPUT, [&] { channels.openForInput(INPUT_CHANNEL, std::move(input)); });
  atLine(lines::OPEN_OUTPUT, [&] { channels.openForOutput(OUTPUT_CHANNEL, std::move(output)); });
  // Any other direction is run as WordStar to DOS, so the caller has to keep Markdown and `info`
  // away.
  if (choice.direction == Direction::ToWordStar) {
    dosToWordStar_.convertOpenFiles();
  } else {
    state_.conversion.options = choice.options;
    wordStarToDos_.convertOpenFiles();
  }
  atLine(lines::COMPLETION, [&] { channels.closeAll(); });
}

}  // namespace swapdoc
