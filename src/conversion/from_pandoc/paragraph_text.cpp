#include "conversion/from_pandoc/paragraph_text.h"

#include <algorithm>

namespace swapdoc {

void ParagraphText::open(PrintCode enhancement) {
  const auto found = std::find(wanted_.begin(), wanted_.end(), enhancement);
  if (found != wanted_.end()) {
    ++depth_[static_cast<std::size_t>(found - wanted_.begin())];
    return;
  }
  wanted_.push_back(enhancement);
  depth_.push_back(1);
}

void ParagraphText::close(PrintCode enhancement) {
  const auto found = std::find(wanted_.begin(), wanted_.end(), enhancement);
  if (found == wanted_.end()) return;
  const auto at = found - wanted_.begin();
  if (--depth_[static_cast<std::size_t>(at)] > 0) return;
  wanted_.erase(found);
  depth_.erase(depth_.begin() + at);
}

void ParagraphText::character(const WordStarCharacter& character) {
  if (character.bytes.empty()) return;
  closeUnwanted();
  openWanted();
  word_.bytes += character.bytes;
  word_.columns += character.columns;
}

void ParagraphText::blank() {
  closeUnwanted();
  endWord();
  if (!pieces_.empty() && pieces_.back().kind == TextPiece::Kind::Word) {
    pieces_.push_back({TextPiece::Kind::Blank, {}, 0});
  }
}

void ParagraphText::hardReturn() {
  const std::vector<PrintCode> kept = wanted_;
  wanted_.clear();
  closeUnwanted();
  wanted_ = kept;
  endWord();
  if (!pieces_.empty() && pieces_.back().kind == TextPiece::Kind::Blank) pieces_.pop_back();
  if (!pieces_.empty()) pieces_.push_back({TextPiece::Kind::HardReturn, {}, 0});
}

std::vector<TextPiece> ParagraphText::finish() {
  wanted_.clear();
  depth_.clear();
  closeUnwanted();
  endWord();
  while (!pieces_.empty() && pieces_.back().kind != TextPiece::Kind::Word) pieces_.pop_back();
  return std::move(pieces_);
}

bool ParagraphText::empty() const {
  return pieces_.empty() && word_.bytes.empty();
}

// Codes that close go with the word before; a word that has none yet is
// the last one written, since only a character ever opens a code.
void ParagraphText::closeUnwanted() {
  std::size_t common = 0;
  while (common < written_.size() && common < wanted_.size() &&
         written_[common] == wanted_[common]) {
    ++common;
  }
  while (written_.size() > common) {
    closeCode(written_.back());
    written_.pop_back();
  }
}

void ParagraphText::openWanted() {
  for (std::size_t at = written_.size(); at < wanted_.size(); ++at) {
    word_.bytes += static_cast<char>(wanted_[at]);
    written_.push_back(wanted_[at]);
  }
}

void ParagraphText::closeCode(PrintCode enhancement) {
  const char code = static_cast<char>(enhancement);
  if (word_.bytes.empty() && !pieces_.empty()) {
    for (auto piece = pieces_.rbegin(); piece != pieces_.rend(); ++piece) {
      if (piece->kind == TextPiece::Kind::Word) {
        piece->bytes += code;
        return;
      }
    }
  }
  word_.bytes += code;
}

void ParagraphText::endWord() {
  if (word_.bytes.empty()) return;
  pieces_.push_back(std::move(word_));
  word_ = {};
}

}  // namespace swapdoc
