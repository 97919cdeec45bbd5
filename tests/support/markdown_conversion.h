#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "conversion/markdown/markdown_writer.h"
#include "conversion/markdown/wordstar_reader.h"

namespace swapdoc::testing {

class StringSink : public TextSink {
 public:
  void write(std::string_view text) override { text_.append(text); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

class StringSpill : public SpillStore {
 public:
  void write(std::string_view text) override { text_.append(text); }
  void copyInto(TextSink& out) override { out.write(text_); }

 private:
  std::string text_;
};

// The Markdown of a document fed in blocks of `block` bytes.
inline std::string markdownOf(std::string_view document, MarkdownOptions options = {},
                              std::size_t block = 4096) {
  StringSink out;
  StringSpill notes;
  MarkdownWriter writer(out, notes, options);
  BlockLayout layout(writer, {options.headings, options.comments});
  WordStarReader reader(layout, BareLineFeeds::HardWhereCrsLost);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(document.data());
  for (std::size_t at = 0; at < document.size(); at += block) {
    reader.feed(std::span(bytes + at, std::min(block, document.size() - at)));
  }
  reader.finish();
  return out.text();
}

}  // namespace swapdoc::testing
