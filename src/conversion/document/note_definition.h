#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "conversion/document/text_sink.h"

namespace swapdoc {

// The Markdown of one note, held whole until it ends (a note is one
// sequence, so at most some 64 KiB of text), so that its first line can be
// judged before it is written.
class NoteDefinition : public TextSink {
 public:
  void write(std::string_view text) override { text_.append(text); }
  // The definition, its label `labelLength` bytes long, made safe and
  // handed to `out` (guarded where pandoc reads it); empty again.
  void writeInto(TextSink& out, std::size_t labelLength, bool guarded = true);
  // The text as it is; empty again.
  std::string take() { return std::exchange(text_, {}); }

 private:
  std::string text_;
};

// A CommonMark reader takes "[^1]: x" for a link reference definition when
// what follows the label is one word, or one word and a title, or starts
// with "<": the note's reference would become a link to its text. An
// escaped blank before the word (a no-break space to pandoc), or a
// backslash before the title's opening mark, keeps it a paragraph there.
void guardNoteDefinition(std::string& text, std::size_t labelLength);

}  // namespace swapdoc
