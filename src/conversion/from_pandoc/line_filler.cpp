#include "conversion/from_pandoc/line_filler.h"

namespace swapdoc {

namespace {

class Lines {
 public:
  Lines(const LineShape& shape, bool filled) : shape_(shape), filled_(filled) {}

  void word(const TextPiece& piece) {
    if (!started_) startFirstLine();
    if (wordsOnLine_ > 0 && filled_ && column_ + 1 + piece.columns > shape_.margin) {
      newLine(SOFT_RETURN);
    }
    if (column_ < 0) {
      out_.append(static_cast<std::size_t>(shape_.indent), ' ');
      column_ = shape_.indent;
    }
    if (wordsOnLine_ > 0) {
      out_ += ' ';
      ++column_;
    }
    out_ += piece.bytes;
    column_ += piece.columns;
    ++wordsOnLine_;
  }

  void hardReturn() {
    if (!started_) startFirstLine();
    newLine(HARD_RETURN);
  }

  std::string finish() {
    if (!started_) startFirstLine();
    out_ += HARD_RETURN;
    return std::move(out_);
  }

 private:
  void newLine(std::string_view end) {
    out_ += end;
    column_ = -1;
    wordsOnLine_ = 0;
  }

  // The marker stands on the first line even when no word follows it; the
  // other lines take their blanks with their first word, so that an empty
  // line holds none.
  void startFirstLine() {
    started_ = true;
    out_.append(static_cast<std::size_t>(shape_.firstIndent), ' ');
    out_ += shape_.marker;
    column_ = shape_.firstIndent + static_cast<int>(shape_.marker.size());
  }

  const LineShape& shape_;
  bool filled_;
  std::string out_;
  int column_ = 0;  // -1: at a line's start, its blanks not yet written
  int wordsOnLine_ = 0;
  bool started_ = false;
};

std::string layOut(const std::vector<TextPiece>& pieces, const LineShape& shape, bool filled) {
  Lines lines(shape, filled);
  for (const TextPiece& piece : pieces) {
    if (piece.kind == TextPiece::Kind::Word) lines.word(piece);
    if (piece.kind == TextPiece::Kind::HardReturn) lines.hardReturn();
  }
  return lines.finish();
}

}  // namespace

std::string fillLines(const std::vector<TextPiece>& pieces, const LineShape& shape) {
  return layOut(pieces, shape, true);
}

std::string keepLines(const std::vector<TextPiece>& pieces, const LineShape& shape) {
  return layOut(pieces, shape, false);
}

}  // namespace swapdoc
