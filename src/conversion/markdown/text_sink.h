#pragma once

#include <string_view>

namespace swapdoc {

// Where written text goes.
class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual void write(std::string_view text) = 0;
};

// Text put aside while a document is written, to be written after it: the
// texts of its footnotes.
class SpillStore : public TextSink {
 public:
  // Writes everything written so far into `out`, in order.
  virtual void copyInto(TextSink& out) = 0;
};

}  // namespace swapdoc
