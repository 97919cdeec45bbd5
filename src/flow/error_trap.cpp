#include "flow/error_trap.h"

#include <string_view>

#include "conversion/conversion_state.h"
#include "flow/program_lines.h"

namespace swapdoc {

namespace {
constexpr std::string_view INPUT_REFUSED = " ===Filespec Error===";
constexpr std::string_view OUTPUT_REFUSED = "===Filespec Error===";
constexpr std::string_view NOTHING_LISTED = "===Files(s) Not Found===";
}  // namespace

ResumePoint ErrorTrap::recover(const RunError& error) {
  state_.enter(error);
  switch (state_.errorLine()) {
    case lines::OPEN_INPUT:
      atLine(9005, [&] {
        channels_.closeAll();
        console_.beep();
        console_.printLine(INPUT_REFUSED);
      });
      state_.resumeAt(lines::DIALOGUE_START);
      return ResumePoint::InputQuestion;
    case lines::OPEN_OUTPUT:
      atLine(9010, [&] {
        channels_.closeChannel(OUTPUT_CHANNEL);
        console_.beep();
        console_.printLine(OUTPUT_REFUSED);
      });
      state_.resumeAt(lines::OUTPUT_QUESTION);
      return ResumePoint::OutputQuestion;
    case lines::LIST_FILES:
      atLine(9015, [&] {
        channels_.closeAll();
        console_.beep();
        console_.printLine(NOTHING_LISTED);
      });
      state_.resumeAt(lines::DIALOGUE_START);
      return ResumePoint::InputQuestion;
    default:
      atLine(9020, [&] { state_.removeTrap(); });
      throw UntrappedError(state_.errorNumber(), state_.errorLine());
  }
}

}  // namespace swapdoc
