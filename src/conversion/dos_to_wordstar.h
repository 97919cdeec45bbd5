#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "conversion/conversion_context.h"
#include "services/files/output_stretch.h"

namespace swapdoc {

// Menu choice 1: a DOS text becomes a WordStar document. A line ends its
// paragraph, hard (CR LF), when the line after it is empty or indented, and
// the last line always; every other line ends soft (141 LF).
class DosToWordStar {
 public:
  explicit DosToWordStar(const ConversionContext& context)
      : console_(context.console),
        channels_(context.channels),
        constants_(context.state.constants),
        variables_(context.state.variables),
        pace_(context.state.pace) {}

  // The menu's choice: the help screen, the files from `files`, then the
  // conversion.
  ConversionOutcome run(ConversionFiles& files);
  // The conversion proper, channels 1 and 2 open: from "Conversion in
  // progress..." until the input is exhausted.
  void convertOpenFiles();

 private:
  // What a run of lines taken at once came to.
  struct LinesTaken {
    std::size_t count = 0;            // lines taken
    std::size_t bytes = 0;            // input bytes taken
    std::uint8_t* written = nullptr;  // where the output stands after them
    std::size_t paragraphEnds = 0;    // lines written with a hard end
    std::string_view pending;         // the last line taken
  };

  void convert();
  void convertLinesAtHand();
  LinesTaken takeLines(std::span<const std::uint8_t> text, std::string_view pending,
                       const OutputStretch& stretch) const;
  bool endsParagraph(const TextValue& nextLine) const;
  void writeWithEnd(const TextValue& line, const TextValue& end);

  Console& console_;
  ChannelTable& channels_;
  const TextConstants& constants_;
  WorkingVariables& variables_;
  const ConversionPace pace_;
};

}  // namespace swapdoc
