#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "conversion/conversion_context.h"
#include "conversion/document_format.h"

namespace swapdoc {

// The back half of WordStar to DOS: every gathered line loses its inner soft
// hyphens, a final one becomes "-", a listed dot-command line is dropped when
// asked, and every other line is written with CR LF and one progress mark.
// What finishing makes of a gathered line's soft hyphens, in place: every
// one with two bytes or more after it taken out, and a final one made "-".
// The line's new length.
std::size_t finishSoftHyphens(std::uint8_t* line, std::size_t length);

class LineFinisher {
 public:
  explicit LineFinisher(const ConversionContext& context)
      : console_(context.console),
        channels_(context.channels),
        constants_(context.state.constants),
        tables_(context.state.tables),
        options_(context.state.options) {}

  void finishLine(TextValue& currentLine);
  // The write of a line that finishing leaves as it is (2195): the line
  // with CR LF, then its progress mark.
  void writeFinished(std::string_view line);
  // Whether a finished line, its bytes at hand, is one that stripping dot
  // commands drops: what lines 2200 to 2210 decide of it, for the passes
  // that finish lines at once.
  bool isListedDotLine(std::span<const std::uint8_t> line) const;
  // WordStar 5 to 7 know more dot commands; their lines are stripped too.
  void readLinesOf(DocumentFormat format) { format_ = format; }

 private:
  void removeSoftHyphens(TextValue& currentLine);
  bool isListedDotLine(const TextValue& currentLine) const;
  void write(const TextValue& currentLine);

  Console& console_;
  ChannelTable& channels_;
  const TextConstants& constants_;
  const ConversionTables& tables_;
  const ConversionOptions& options_;
  DocumentFormat format_ = DocumentFormat::WordStar3To4;
};

}  // namespace swapdoc
