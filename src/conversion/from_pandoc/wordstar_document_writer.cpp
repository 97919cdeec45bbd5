/*
 * Turns the block elements of a pandoc JSON tree into the bytes of a WordStar document. The blocks
 * are fed in one at a time and dispatched by type; their inlines gather in a ParagraphText, and
 * the resulting pieces are laid out as lines and written to the current target. There are two
 * targets, the main text and a store for notes, and each keeps its own spacing flags, so a note
 * can be written while the paragraph that cites it is still being gathered. A waiting list marker
 * and a one-time spacing choice pass from a list or note to the next block written. finish() must
 * come last: it copies the notes behind the text and pads the end. What cannot be carried over is
 * counted in lost_.
 */
#include "conversion/from_pandoc/wordstar_document_writer.h"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

namespace swapdoc {

using nlohmann::json;

namespace {

constexpr int QUOTE_INDENT = 5;
constexpr int TAB_STOP = 8;
constexpr std::string_view RULE = "* * *";
constexpr std::string_view NOTES = "Notes";
// finish() fills the main text up to a multiple of this many bytes.
constexpr std::size_t RECORD_SIZE = 128;
constexpr char END_MARK = 0x1A;

// The reference points into the JSON tree, so it lives only as long as the element does. A missing
// "t" or one that is no string throws.
const std::string& typeOf(const json& element) {
  return element.at("t").get_ref<const std::string&>();
}

// Elements without content, such as HorizontalRule or Space, have no "c", and at() throws for
// them; look at the type first.
const json& contentOf(const json& element) {
  return element.at("c");
}

// Attributes are an array of identifier, classes and key-value pairs, so the classes are at 1. The
// name must match exactly, case included.
bool hasClass(const json& attributes, std::string_view name) {
  for (const json& each : attributes.at(1)) {
    if (each.get_ref<const std::string&>() == name) return true;
  }
  return false;
}

// Text of nothing but blanks gives an empty string; without that early return the subtraction
// below would work on npos.
std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

// A page break as the readers of pandoc's page-making formats write it.
bool isPageBreak(const std::string& format, const std::string& text) {
  if (format == "openxml") return text.find("w:type=\"page\"") != std::string::npos;
  // The whole text must be the one command, since TeX with more around it would lose the rest if
  // it were taken for a break. The markup formats are searched for a telling fragment instead.
  if (format == "latex" || format == "tex") {
    const std::string command = trimmed(text);
    return command == "\\newpage" || command == "\\clearpage" || command == "\\pagebreak";
  }
  if (format == "opendocument") return text.find("pagebreak") != std::string::npos;
  if (format == "html") {
    return text.find("page-break-") != std::string::npos ||
           text.find("break-before: page") != std::string::npos;
  }
  return false;
}

// A page break that a filter or a writer of several formats marks with an
// empty division of its own.
bool isPageBreakDiv(const json& content) {
  // The division must be empty as well as have the class: one with content is written as its
  // content, and its class starts no page.
  const json& attributes = content.at(0);
  return content.at(1).empty() &&
         (hasClass(attributes, "pagebreak") || hasClass(attributes, "page-break") ||
          hasClass(attributes, "newpage"));
}

// The dot command an HTML comment holds, as `to-md` writes them, or
// nothing.
std::optional<std::string> commentedDotLine(const std::string& format, const std::string& text) {
  if (format != "html") return std::nullopt;
  const std::string comment = trimmed(text);
  constexpr std::string_view OPEN = "<!--";
  constexpr std::string_view CLOSE = "-->";
  // The length is tested first so that the two marks cannot share dashes: "<!-->" begins with one
  // and ends with the other, but its 5 characters are fewer than the 7 both need.
  if (comment.size() < OPEN.size() + CLOSE.size() || comment.rfind(OPEN, 0) != 0 ||
      comment.compare(comment.size() - CLOSE.size(), CLOSE.size(), CLOSE) != 0) {
    return std::nullopt;
  }
  std::string inside = trimmed(
      std::string_view(comment).substr(OPEN.size(), comment.size() - OPEN.size() - CLOSE.size()));
  // A dot command is one line beginning with a dot, so "<!-- .pa -->" gives ".pa", while an
  // ordinary comment or one of several lines gives nothing.
  if (inside.empty() || inside[0] != '.' || inside.find('\n') != std::string::npos) {
    return std::nullopt;
  }
  return inside;
}

// A .pa line, judged by its first three bytes as `to-md` judges it.
bool isPageBreakLine(const std::string& line) {
  // The leading dot is not tested here, as commentedDotLine has made sure of it. ".PA" and ".pa 5"
  // both count.
  return line.size() >= 3 && (line[1] == 'p' || line[1] == 'P') &&
         (line[2] == 'a' || line[2] == 'A');
}

// Letters reach only from 1 to 26: 4 in LowerAlpha is "d", but 27 is "27". Other styles, Roman
// ones among them, come out as decimal digits.
std::string number(int value, const std::string& style) {
  if ((style == "LowerAlpha" || style == "UpperAlpha") && value >= 1 && value <= 26) {
    return std::string(1, static_cast<char>((style == "LowerAlpha" ? 'a' : 'A') + value - 1));
  }
  return std::to_string(value);
}

// The numbering holds start, style and delimiter in that order, and item counts from 0. With start
// 3, LowerAlpha and OneParen, item 1 becomes "d) ". A null numbering means a bullet list.
std::string listMarker(const json* numbering, int item) {
  if (numbering == nullptr) return "- ";
  const int start = numbering->at(0).get<int>();
  const std::string shown = number(start + item, typeOf(numbering->at(1)));
  const std::string& delimiter = typeOf(numbering->at(2));
  if (delimiter == "OneParen") return shown + ") ";
  if (delimiter == "TwoParens") return "(" + shown + ") ";
  return shown + ". ";
}

// Every piece of a cell on one line, the words a blank apart.
TextPiece asOneWord(const std::vector<TextPiece>& pieces) {
  // Columns are added up apart from the bytes because the two differ: an extended character is
  // three bytes in one column. tableLines pads by the columns. A hard return inside a cell becomes
  // a blank like any other gap.
  TextPiece word;
  for (const TextPiece& piece : pieces) {
    word.bytes += piece.kind == TextPiece::Kind::Word ? piece.bytes : " ";
    word.columns += piece.kind == TextPiece::Kind::Word ? piece.columns : 1;
  }
  return word;
}

}  // namespace

WordStarDocumentWriter::WordStarDocumentWriter(TextSink& out, SpillStore& notes,
                                               const WordStarLayout& layout)
    : out_(out),
      notes_(notes),
      layout_(layout),
      main_{&out_},
      noteTarget_{&notes_},
      target_(&main_) {
  // The margin is written as a dot line ahead of all text, and only when it is not the default. As
  // after any dot line, the first block then gets no empty line before it.
  if (layout_.margin != WordStarLayout::DEFAULT_MARGIN) {
    dotLine(".rm " + std::to_string(layout_.margin));
  }
}

void WordStarDocumentWriter::block(const json& element) {
  blockAt(element, Place{});
}

// Call it once, after the last block. The notes are copied through write() and not straight to the
// sink, so that their bytes enter written_ too; the padding below depends on that count.
void WordStarDocumentWriter::finish() {
  if (notesCount_ > 0) {
    startBlock(Place{});
    write(NOTES);
    write(HARD_RETURN);
    write(HARD_RETURN);
    // Local, so that it may write as the writer does.
    struct Forward : TextSink {
      explicit Forward(WordStarDocumentWriter& into) : writer(into) {}
      void write(std::string_view bytes) override { writer.write(bytes); }
      WordStarDocumentWriter& writer;
    } forward(*this);
    notes_.copyInto(forward);
  }
  // The end mark takes one byte and zeros fill the rest of the record. After 300 bytes, 300 % 128
  // is 44, so 83 zeros follow the mark and the total is 384, three records. With 127 bytes in the
  // last record the mark alone completes it; with a full one, a whole further record is added.
  const std::size_t filler = RECORD_SIZE - 1 - written_ % RECORD_SIZE;
  std::string end(1, END_MARK);
  end.append(filler, '\0');
  write(end);
}

void WordStarDocumentWriter::blocks(const json& list, const Place& place) {
  for (const json& each : list) blockAt(each, place);
}

void WordStarDocumentWriter::blockAt(const json& element, const Place& place) {
  const std::string& type = typeOf(element);
  if (type == "Para" || type == "Plain") {
    paragraph(contentOf(element), place);
  } else if (type == "Header") {
    heading(contentOf(element).at(0).get<int>(), contentOf(element).at(2), place);
  } else if (type == "LineBlock") {
    lineBlock(contentOf(element), place);
  } else if (type == "CodeBlock") {
    codeBlock(contentOf(element).at(1).get_ref<const std::string&>(), place);
  } else if (type == "RawBlock") {
    rawBlock(contentOf(element).at(0).get_ref<const std::string&>(),
             contentOf(element).at(1).get_ref<const std::string&>());
  } else if (type == "BlockQuote") {
    // Indents add up, so a quote within a quote starts at column 10. Its blocks are set apart by
    // empty lines even inside a tight list.
    blocks(contentOf(element), Place{place.indent + QUOTE_INDENT, false});
  } else if (type == "BulletList") {
    list(contentOf(element), nullptr, place);
  } else if (type == "OrderedList") {
    list(contentOf(element).at(1), &contentOf(element).at(0), place);
  } else if (type == "DefinitionList") {
    definitions(contentOf(element), place);
  } else if (type == "Table") {
    table(contentOf(element), place);
  } else if (type == "HorizontalRule") {
    // A rule right after a page break is taken as part of that break and dropped. Clearing the
    // flag afterwards lets a second rule in a row be written.
    if (!target_->afterPageBreak) rule(place);
    target_->afterPageBreak = false;
  } else if (type == "Div" && isPageBreakDiv(contentOf(element))) {
    pageBreak();
  } else if (type == "Div") {
    blocks(contentOf(element).at(1), place);
  } else if (type == "Figure") {
    // The figure's content comes first and its caption below it; a table has its caption above.
    blocks(contentOf(element).at(2), place);
    blocks(contentOf(element).at(1).at(1), place);
  } else if (type != "Null") {
    // A type not known here is skipped whole, with its content, and counted once. Null is skipped
    // without being counted.
    ++lost_.elements;
  }
}

// The inlines are gathered before startBlock, because a note among them writes to its own target
// meanwhile and the empty line must go to this one. An empty paragraph leaves no trace in the
// spacing, unless a marker waits: then the marker is written by itself. list(), note() and table()
// use that to flush one.
void WordStarDocumentWriter::paragraph(const json& list, const Place& place) {
  ParagraphText text;
  inlines(list, text);
  const std::vector<TextPiece> pieces = text.finish();
  if (pieces.empty() && marker_.empty()) return;
  startBlock(place);
  write(fillLines(pieces, shapeAt(place)));
}

// The ranks `to-md` reads back as the same levels.
void WordStarDocumentWriter::heading(int level, const json& list, const Place& place) {
  ParagraphText text;
  // Level 1 is bold and underlined, level 2 bold alone, level 3 and deeper underlined alone.
  if (level <= 2) text.open(PrintCode::Bold);
  if (level != 2) text.open(PrintCode::Underline);
  inlines(list, text);
  const std::vector<TextPiece> pieces = text.finish();
  if (pieces.empty() && marker_.empty()) return;
  startBlock(place);
  write(keepLines(pieces, shapeAt(place)));
}

void WordStarDocumentWriter::lineBlock(const json& lines, const Place& place) {
  ParagraphText text;
  for (const json& line : lines) {
    inlines(line, text);
    text.hardReturn();
  }
  const std::vector<TextPiece> pieces = text.finish();
  if (pieces.empty() && marker_.empty()) return;
  startBlock(place);
  write(keepLines(pieces, shapeAt(place)));
}

// Its lines as they are, a TAB as blanks to the next stop.
void WordStarDocumentWriter::codeBlock(const std::string& code, const Place& place) {
  std::vector<TextPiece> pieces;
  TextPiece line;
  Utf8Reader reader(code);
  while (!reader.atEnd()) {
    const char32_t character = reader.next();
    if (character == '\n') {
      if (!line.bytes.empty()) pieces.push_back(std::move(line));
      // Each newline gives its own hard return and an empty line adds no word, so blank lines
      // within the code survive. Those at the end are removed below.
      pieces.push_back({TextPiece::Kind::HardReturn, {}, 0});
      line = {};
    } else if (character == '\t') {
      // Stops are counted from the start of the code line, not from the block's indent. At column
      // 3 a TAB gives 5 blanks; at column 8, already a stop, it gives 8.
      const int blanks = TAB_STOP - line.columns % TAB_STOP;
      line.bytes.append(static_cast<std::size_t>(blanks), ' ');
      line.columns += blanks;
    } else {
      const WordStarCharacter written = wordStarCharacter(character);
      lost_.characters += written.approximated ? 1 : 0;
      line.bytes += written.bytes;
      line.columns += written.columns;
    }
  }
  if (!line.bytes.empty()) pieces.push_back(std::move(line));
  while (!pieces.empty() && pieces.back().kind == TextPiece::Kind::HardReturn) pieces.pop_back();
  startBlock(place);
  write(keepLines(pieces, shapeAt(place)));
}

void WordStarDocumentWriter::rawBlock(const std::string& format, const std::string& text) {
  // Page breaks are tried first; an HTML comment holding a dot command is tried next, and any
  // other raw block is counted as lost.
  if (isPageBreak(format, text)) {
    pageBreak();
  } else if (const std::optional<std::string> line = commentedDotLine(format, text)) {
    dotLine(*line);
    // `to-md` sets a rule after the comment of each .pa, for the readers
    // that show no comment: the rule is that page break's, not one more.
    target_->afterPageBreak = isPageBreakLine(*line);
  } else {
    ++lost_.elements;
  }
}

void WordStarDocumentWriter::list(const json& items, const json* numbering, const Place& place) {
  // One item that opens with a Para makes the whole list loose, with empty lines between its
  // items. Empty items have no say.
  bool tight = true;
  for (const json& item : items) {
    if (!item.empty() && typeOf(item.at(0)) == "Para") tight = false;
  }
  int at = 0;
  for (const json& item : items) {
    const std::string marker = listMarker(numbering, at++);
    // The text hangs under itself past the marker: for "10. " it starts four columns in. shapeAt
    // takes the same width off again for the first line, which puts the marker at the list's own
    // indent.
    const Place inside{place.indent + static_cast<int>(marker.size()), tight};
    // The first item stands apart from what is before the list as the list
    // itself does.
    if (at == 1) joinNext_ = place.tight;
    // The marker is left in marker_ for the first block of the item that asks for its shape. If
    // none does, as with an empty item, the line after blocks() writes it alone, so that it cannot
    // slip into the next item.
    marker_ = marker;
    blocks(item, inside);
    if (!marker_.empty()) paragraph(json::array(), inside);
  }
}

void WordStarDocumentWriter::definitions(const json& items, const Place& place) {
  for (const json& item : items) {
    // An item is its term and a list of definitions. The term is an ordinary paragraph; the
    // definitions are indented below it and, not being tight, stand apart by an empty line.
    paragraph(item.at(0), place);
    for (const json& definition : item.at(1)) {
      blocks(definition, Place{place.indent + QUOTE_INDENT, false});
    }
  }
}

void WordStarDocumentWriter::rule(const Place& place) {
  // Centred on the full line whatever the indent of the place: a margin of 65 gives (65 - 5) / 2 =
  // 30 blanks. A margin narrower than the rule gives none.
  const int indent = std::max(0, (layout_.margin - static_cast<int>(RULE.size())) / 2);
  startBlock(place);
  write(std::string(static_cast<std::size_t>(indent), ' '));
  write(RULE);
  write(HARD_RETURN);
}

void WordStarDocumentWriter::dotLine(const std::string& line) {
  startDotLine();
  std::string bytes;
  Utf8Reader reader(line);
  while (!reader.atEnd()) {
    const char32_t character = reader.next();
    // `to-md` writes the second of two dashes as a hyphen, so that the
    // comment holds no "--".
    if (character == 0x2010) {
      bytes += '-';
    } else if (const std::uint8_t code = pcByteOf(character); code != 0) {
      bytes += static_cast<char>(code);
    } else {
      const WordStarCharacter written = wordStarCharacter(character);
      lost_.characters += written.approximated ? 1 : 0;
      bytes += written.bytes;
    }
  }
  write(bytes);
  write(HARD_RETURN);
}

// One break, however many formats spell it one after another.
void WordStarDocumentWriter::pageBreak() {
  if (target_->afterPageBreak) return;
  // dotLine clears afterPageBreak, so the flag has to be set after the call and not before.
  // rawBlock keeps the same order.
  dotLine(".pa");
  target_->afterPageBreak = true;
}

void WordStarDocumentWriter::startBlock(const Place& place) {
  // joinNext_ overrules the place for one block and is then spent. That is how the first item of a
  // tight list still gets an empty line before it when the list stands in loose text.
  const bool joined = joinNext_.value_or(place.tight);
  joinNext_.reset();
  // The earlier block has already ended its line, so one more hard return makes an empty line.
  // Nothing is written before the first block of a target or after a dot line.
  if (target_->written && !joined && !target_->afterDotLine) write(HARD_RETURN);
  target_->written = true;
  target_->afterDotLine = false;
  target_->afterPageBreak = false;
}

// A dot line is a line of the text between others: no empty line sets it
// apart.
void WordStarDocumentWriter::startDotLine() {
  joinNext_.reset();
  target_->written = true;
  target_->afterDotLine = true;
  target_->afterPageBreak = false;
}

void WordStarDocumentWriter::write(std::string_view bytes) {
  target_->sink->write(bytes);
  // Only bytes of the main text count, since finish() pads by this number. A note's bytes are
  // counted when they are copied back, not when they are stored.
  if (target_ == &main_) written_ += bytes.size();
}

// Taking the shape uses up the waiting marker, so call it once for each block written. The first
// line moves left by the marker's width, but not past column 0.
LineShape WordStarDocumentWriter::shapeAt(const Place& place) {
  LineShape shape{place.indent, {}, place.indent, layout_.margin};
  if (!marker_.empty()) {
    shape.firstIndent = std::max(0, place.indent - static_cast<int>(marker_.size()));
    shape.marker = std::move(marker_);
    // A moved-from string may hold anything, and the rest of the class reads an empty marker_ as
    // "none waiting".
    marker_.clear();
  }
  return shape;
}

}  // namespace swapdoc

namespace swapdoc {

namespace {

constexpr int COLUMN_GAP = 2;

// The inlines inside an inline that holds some.
const json* innerInlines(const json& element) {
  // For these types the content is itself the list of inlines; for those in SECOND the list is the
  // second entry, after attributes, quote type or citations.
  static constexpr std::string_view DIRECT[] = {"Emph",        "Underline", "Strong",   "Strikeout",
                                                "Superscript", "Subscript", "SmallCaps"};
  static constexpr std::string_view SECOND[] = {"Span", "Quoted", "Cite", "Link", "Image"};
  const std::string& type = typeOf(element);
  if (std::find(std::begin(DIRECT), std::end(DIRECT), type) != std::end(DIRECT)) {
    return &contentOf(element);
  }
  if (std::find(std::begin(SECOND), std::end(SECOND), type) != std::end(SECOND)) {
    return &contentOf(element).at(1);
  }
  return nullptr;
}

// The text a reader sees of some inlines, to compare a link's address
// with.
std::string plainText(const json& list) {
  std::string text;
  for (const json& element : list) {
    const std::string& type = typeOf(element);
    if (type == "Str") {
      text += contentOf(element).get_ref<const std::string&>();
    } else if (type == "Space" || type == "SoftBreak" || type == "LineBreak") {
      text += ' ';
    } else if (type == "Code") {
      text += contentOf(element).at(1).get_ref<const std::string&>();
    } else if (const json* inner = innerInlines(element)) {
      // Elements without inner inlines that are not handled above, such as a Note or Math, add
      // nothing to the compared text.
      text += plainText(*inner);
    }
  }
  return text;
}

// The rows as lines, each cell padded to its column's width by its
// column's alignment, the columns two blanks apart.
std::vector<TextPiece> tableLines(const std::vector<std::vector<TextPiece>>& rows,
                                  const std::vector<std::string>& alignments) {
  std::vector<int> widths;
  for (const auto& row : rows) {
    // Rows may differ in length; the table is as wide as its longest row, and short rows simply
    // end early.
    if (row.size() > widths.size()) widths.resize(row.size(), 0);
    for (std::size_t at = 0; at < row.size(); ++at) {
      widths[at] = std::max(widths[at], row[at].columns);
    }
  }
  std::vector<TextPiece> lines;
  for (const auto& row : rows) {
    TextPiece line;
    for (std::size_t at = 0; at < row.size(); ++at) {
      // In a column 7 wide, a cell of 4 leaves room for 3: AlignRight puts all 3 before it,
      // AlignCenter 1 before and 2 after, any other alignment 3 after. Blanks at the end of the
      // line are then cut off.
      const int room = widths[at] - row[at].columns;
      const std::string alignment = at < alignments.size() ? alignments[at] : "AlignDefault";
      const int before = alignment == "AlignRight"    ? room
                         : alignment == "AlignCenter" ? room / 2
                                                      : 0;
      if (at > 0) line.bytes.append(COLUMN_GAP, ' ');
      line.bytes.append(static_cast<std::size_t>(before), ' ');
      line.bytes += row[at].bytes;
      line.bytes.append(static_cast<std::size_t>(room - before), ' ');
    }
    while (!line.bytes.empty() && line.bytes.back() == ' ') line.bytes.pop_back();
    // Hard returns stand between rows, not after the last. Blank rows at the very top leave
    // nothing, while later ones leave an empty line.
    if (!lines.empty()) lines.push_back({TextPiece::Kind::HardReturn, {}, 0});
    if (!line.bytes.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

void WordStarDocumentWriter::table(const json& content, const Place& place) {
  // Flushing the marker first keeps it off the caption and the first row, where it would push that
  // row out of line with the others.
  paragraph(json::array(), place);  // a list item's marker, if one waits
  blocks(content.at(1).at(1), place);
  std::vector<std::string> alignments;
  for (const json& column : content.at(2)) alignments.push_back(typeOf(column.at(0)));
  std::vector<std::vector<TextPiece>> rows;
  const auto addRows = [&](const json& list) {
    for (const json& row : list) {
      std::vector<TextPiece> cells;
      for (const json& cell : row.at(1)) {
        ParagraphText text;
        // Entry 4 of a cell is its blocks. Each cell has its own ParagraphText, so print codes
        // opened in one do not run into the next. A note in a cell is stored at once, before any
        // row is written.
        blocksAsText(cell.at(4), text);
        cells.push_back(asOneWord(text.finish()));
      }
      rows.push_back(std::move(cells));
    }
  };
  // Rows go in the order head, then for each body its own head rows and its other rows, then foot.
  // All are measured together, so the columns line up through the whole table.
  addRows(content.at(3).at(1));
  for (const json& body : content.at(4)) {
    addRows(body.at(2));
    addRows(body.at(3));
  }
  addRows(content.at(5).at(1));
  if (rows.empty()) return;
  startBlock(place);
  write(keepLines(tableLines(rows, alignments), shapeAt(place)));
}

void WordStarDocumentWriter::inlines(const json& list, ParagraphText& text) {
  for (const json& element : list) inlineAt(element, text);
}

void WordStarDocumentWriter::inlineAt(const json& element, ParagraphText& text) {
  const std::string& type = typeOf(element);
  if (type == "Str") {
    characters(contentOf(element).get_ref<const std::string&>(), text);
  } else if (type == "Space" || type == "SoftBreak") {
    text.blank();
  } else if (type == "LineBreak") {
    text.hardReturn();
  } else if (type == "Strong") {
    span(PrintCode::Bold, contentOf(element), text);
  } else if (type == "Emph") {
    // The layout decides whether emphasis is underlined or italic; underlined emphasis cannot be
    // told from a real Underline in the result.
    span(layout_.emphasisUnderlined ? PrintCode::Underline : PrintCode::Italic, contentOf(element),
         text);
  } else if (type == "Underline") {
    span(PrintCode::Underline, contentOf(element), text);
  } else if (type == "Strikeout") {
    span(PrintCode::Strikeout, contentOf(element), text);
  } else if (type == "Superscript") {
    span(PrintCode::Superscript, contentOf(element), text);
  } else if (type == "Subscript") {
    span(PrintCode::Subscript, contentOf(element), text);
  } else if (type == "SmallCaps") {
    inlines(contentOf(element), text);
  } else if (type == "Span") {
    if (hasClass(contentOf(element).at(0), "underline")) {
      span(PrintCode::Underline, contentOf(element).at(1), text);
    } else {
      inlines(contentOf(element).at(1), text);
    }
  } else if (type == "Quoted") {
    // The quote marks are plain ASCII, the same at both ends.
    const char* mark = typeOf(contentOf(element).at(0)) == "SingleQuote" ? "'" : "\"";
    characters(mark, text);
    inlines(contentOf(element).at(1), text);
    characters(mark, text);
  } else if (type == "Code") {
    characters(contentOf(element).at(1).get_ref<const std::string&>(), text);
  } else if (type == "Link") {
    link(contentOf(element), text);
  } else if (type == "Image") {
    // An image leaves its description as text; its address is dropped and not counted as lost.
    inlines(contentOf(element).at(1), text);
  } else if (type == "Note") {
    note(contentOf(element), text);
  } else if (type == "Cite") {
    // The citation's text is kept, but its link to a source is not, hence the count. Math is
    // treated likewise: its source is written as plain text.
    ++lost_.elements;
    inlines(contentOf(element).at(1), text);
  } else if (type == "Math") {
    ++lost_.elements;
    characters(contentOf(element).at(1).get_ref<const std::string&>(), text);
  } else {
    ++lost_.elements;  // raw inlines, and what a later pandoc may add
  }
}

void WordStarDocumentWriter::span(PrintCode enhancement, const json& list, ParagraphText& text) {
  text.open(enhancement);
  inlines(list, text);
  text.close(enhancement);
}

void WordStarDocumentWriter::characters(const std::string& utf8, ParagraphText& text) {
  Utf8Reader reader(utf8);
  while (!reader.atEnd()) {
    const char32_t character = reader.next();
    // Blanks become gaps between words instead of characters. A no-break space is not among them
    // and goes to wordStarCharacter like any other character.
    if (character == ' ' || character == '\t' || character == '\n') {
      text.blank();
      continue;
    }
    const WordStarCharacter written = wordStarCharacter(character);
    lost_.characters += written.approximated ? 1 : 0;
    text.character(written);
  }
}

// The address in parentheses after the text, unless it is the text.
void WordStarDocumentWriter::link(const json& content, ParagraphText& text) {
  inlines(content.at(1), text);
  const std::string& address = content.at(2).at(0).get_ref<const std::string&>();
  const std::string shown = plainText(content.at(1));
  // The text "guide" with the address "guide.html" becomes "guide (guide.html)". An address that
  // repeats the text, with or without "mailto:", would say nothing new.
  if (address.empty() || address == shown || address == "mailto:" + shown) return;
  text.blank();
  characters("(" + address + ")", text);
}

// A superscript number here, the note's text among the notes.
void WordStarDocumentWriter::note(const json& blocksOfNote, ParagraphText& text) {
  // A note inside a note is dropped and counted. It is tested before the number is raised, so the
  // numbers shown have no gaps.
  if (inNote_) {
    ++lost_.elements;
    return;
  }
  const std::string numberShown = std::to_string(++notesCount_);
  text.open(PrintCode::Superscript);
  characters(numberShown, text);
  text.close(PrintCode::Superscript);
  inNote_ = true;
  Target* const before = target_;
  // From here to the restoring below, all writing goes to the notes. The citing paragraph has
  // written nothing yet, so its marker_ and joinNext_ may still be waiting and must be put back;
  // otherwise the note would take the list marker meant for the paragraph.
  target_ = &noteTarget_;
  // The text's own marker and spacing wait for the text.
  const std::string savedMarker = std::exchange(marker_, numberShown + ". ");
  const std::optional<bool> savedJoin = std::exchange(joinNext_, std::nullopt);
  // The indent is the width of the marker, its digits and ". ": note 12 hangs at column 4 with its
  // number at column 0.
  blocks(blocksOfNote, Place{static_cast<int>(numberShown.size()) + 2, false});
  // A note without any text still gets its number in the notes, so that the number in the text
  // leads somewhere.
  if (!marker_.empty()) paragraph(json::array(), Place{});
  marker_ = savedMarker;
  joinNext_ = savedJoin;
  target_ = before;
  inNote_ = false;
}

// A table cell's blocks as the words of one line.
void WordStarDocumentWriter::blocksAsText(const json& list, ParagraphText& text) {
  for (const json& each : list) {
    const std::string& type = typeOf(each);
    if (type == "Plain" || type == "Para") {
      inlines(contentOf(each), text);
    } else if (type == "Header") {
      inlines(contentOf(each).at(2), text);
    } else if (type == "LineBlock") {
      for (const json& line : contentOf(each)) inlines(line, text);
    } else if (type == "CodeBlock") {
      characters(contentOf(each).at(1).get_ref<const std::string&>(), text);
    } else if (type == "Div") {
      blocksAsText(contentOf(each).at(1), text);
    } else {
      // Lists, quotes, nested tables and whatever else does not fit on one line of a row are
      // dropped from the cell and counted.
      ++lost_.elements;
    }
    // Separates this block's last word from the first word of the next block in the cell.
    text.blank();
  }
}

}  // namespace swapdoc
