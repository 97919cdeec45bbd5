/*
 * Buffers one note's Markdown and, when guarded, escapes its first line in place before handing
 * everything on and emptying the buffer.
 */
#include "conversion/document/note_definition.h"

namespace swapdoc {

void NoteDefinition::writeInto(TextSink& out, std::size_t labelLength, bool guarded) {
  if (guarded) guardNoteDefinition(text_, labelLength);
  out.write(text_);
  text_.clear();
}

void guardNoteDefinition(std::string& text, std::size_t labelLength) {
  if (text.size() <= labelLength) return;
  const std::size_t lineEnd = text.find('\n', labelLength);
  const std::string_view line = std::string_view(text).substr(
      labelLength, lineEnd == std::string::npos ? std::string::npos : lineEnd - labelLength);
  const std::size_t wordEnd = line.find(' ');
  // One word alone, or with only blanks after it, leaves this npos.
  const std::size_t next =
      wordEnd == std::string_view::npos ? wordEnd : line.find_first_not_of(' ', wordEnd);
  if (line.empty() || line.front() == '<' || next == std::string_view::npos) {
    text.insert(labelLength, "\\ ");
    return;
  }
  const char opening = line[next];
  // With label length 6, "[^1]: see (p. 4)" has next 4, so the backslash lands at 10.
  if (opening == '"' || opening == '\'' || opening == '(') text.insert(labelLength + next, "\\");
}

}  // namespace swapdoc
