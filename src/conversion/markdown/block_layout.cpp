#include "conversion/markdown/block_layout.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "conversion/markdown/overprint.h"
#include "services/text/ascii.h"
#include "services/text/byte_values.h"

namespace swapdoc {

namespace {

constexpr std::size_t TAB_STOP = 8;
constexpr std::size_t INDENT = 2;
constexpr std::size_t LONGEST_HEADING = 72;
constexpr std::size_t DOT_LINE_READ = 32;

bool isBlank(std::uint8_t code) {
  return code == BLANK || code == TAB;
}

std::size_t afterTab(std::size_t column) {
  return (column / TAB_STOP + 1) * TAB_STOP;
}

// The number after a dot command's name, or `otherwise`.
std::size_t numberIn(std::string_view text, std::size_t otherwise) {
  std::size_t at = text.find_first_of("0123456789");
  if (at == std::string_view::npos) return otherwise;
  std::size_t number = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && number < 1000; ++at) {
    number = number * 10 + static_cast<std::size_t>(text[at] - '0');
  }
  return number;
}

}  // namespace

void BlockLayout::characters(std::span<const std::uint8_t> codes) {
  if (passing_) {
    if (noteDepth_ == 0) see(codes);
    out_.characters(codes);
    return;
  }
  if (noteDepth_ == 0) see(codes);
  hold(Kind::Characters, 0, codes);
}

void BlockLayout::enhancement(Enhancement which) {
  // A dot line's codes are its own.
  if (noteDepth_ == 0 && current_.kind != LineKind::Dot) {
    if (which == Enhancement::Bold) bold_ = !bold_;
    if (which == Enhancement::DoubleStrike) doubleStrike_ = !doubleStrike_;
    if (which == Enhancement::Underline) underlined_ = !underlined_;
  }
  if (passing_) {
    out_.enhancement(which);
    return;
  }
  hold(Kind::Enhancement, static_cast<std::uint8_t>(which));
}

void BlockLayout::softHyphen() {
  if (passing_) {
    out_.softHyphen();
    return;
  }
  hold(Kind::SoftHyphen, 0);
}

void BlockLayout::backspace() {
  if (passing_) return;
  current_.overprinted = true;
  hold(Kind::Backspace, 0);
}

void BlockLayout::lineEnd(LineEnd kind) {
  if (passing_) {
    out_.lineEnd(kind);
  } else {
    hold(Kind::LineEnd, static_cast<std::uint8_t>(kind));
  }
  if (noteDepth_ == 0) endLine(kind == LineEnd::Soft, true);
}

void BlockLayout::noteStart(NoteKind kind) {
  // A note's reference is text of its line; a comment is none.
  if (noteDepth_++ == 0 && (kind != NoteKind::Comment || options_.comments)) {
    if (atLineStart_) {
      atLineStart_ = false;
      current_.kind = LineKind::Text;
    }
    current_.barred = true;
  }
  if (passing_) {
    out_.noteStart(kind);
    return;
  }
  hold(Kind::NoteStart, static_cast<std::uint8_t>(kind));
}

void BlockLayout::noteEnd() {
  if (noteDepth_ > 0) --noteDepth_;
  if (passing_) {
    out_.noteEnd();
    return;
  }
  hold(Kind::NoteEnd, 0);
}

void BlockLayout::damagedSequence(std::uint64_t offset) {
  if (passing_) {
    out_.damagedSequence(offset);
    return;
  }
  events_.push_back({Kind::Damaged, 0, 0, static_cast<std::uint32_t>(offset),
                     static_cast<std::uint32_t>(offset >> 32)});
  if (overfull()) passLine();
}

void BlockLayout::textEnd() {
  noteDepth_ = 0;
  if (!passing_ && !events_.empty()) endLine(false, false);
  if (!lines_.empty()) endBlock();
  passing_ = false;
  out_.textEnd();
}

void BlockLayout::hold(Kind kind, std::uint8_t value, std::span<const std::uint8_t> codes) {
  const auto at = static_cast<std::uint32_t>(bytes_.size());
  bytes_.insert(bytes_.end(), codes.begin(), codes.end());
  events_.push_back({kind, value, at, static_cast<std::uint32_t>(codes.size()), 0});
  if (kind != Kind::LineEnd && overfull()) passLine();
}

// One line longer than all that may be held goes on as it comes: the
// lines before it as a part of their block, it as running text.
void BlockLayout::passLine() {
  if (!lines_.empty()) {
    decide(lines_.size(), true);
    replayHeld();
  }
  out_.lineRole(LineRole::Running);
  replay(0, events_.size());
  events_.clear();
  bytes_.clear();
  passing_ = true;
}

// A character of the text (not of a note) counted into its line.
// Characters in one style: once the line's kind is known, those of a text
// line only move its extent on.
void BlockLayout::see(std::span<const std::uint8_t> codes) {
  std::size_t at = 0;
  while (at < codes.size() && (atLineStart_ || current_.kind == LineKind::Dot)) {
    see(codes[at++]);
  }
  bool printed = false;
  const std::uint8_t* run = codes.data() + at;
  const std::size_t size = codes.size() - at;
  if (size > 0 && std::memchr(run, TAB, size) == nullptr) {
    // Without a TAB the extent is the last character's place.
    std::size_t last = size;
    while (last > 0 && run[last - 1] == BLANK) --last;
    if (last > 0) {
      current_.length += blanks_ + last;
      current_.last = run[last - 1];
      current_.barred = current_.barred || std::memchr(run, '#', last) != nullptr;
      blanks_ = size - last;
      printed = true;
    } else {
      blanks_ += size;
    }
    at = codes.size();
  }
  for (; at < codes.size(); ++at) {
    const std::uint8_t code = codes[at];
    if (code == BLANK) {
      ++blanks_;
    } else if (code == TAB) {
      const std::size_t column = current_.leading + current_.length + blanks_;
      blanks_ += afterTab(column) - column;
    } else {
      current_.length += blanks_ + 1;
      blanks_ = 0;
      current_.last = code;
      current_.barred = current_.barred || code == '#';
      printed = true;
    }
  }
  if (printed) {
    current_.allBold = current_.allBold && (bold_ || doubleStrike_);
    current_.allUnderlined = current_.allUnderlined && underlined_;
  }
}

void BlockLayout::see(std::uint8_t code) {
  if (isBlank(code)) {
    const std::size_t column = current_.leading + current_.length + blanks_;
    const std::size_t width = code == TAB ? afterTab(column) - column : 1;
    if (atLineStart_) {
      current_.leading += width;
    } else {
      blanks_ += width;
    }
    return;
  }
  if (atLineStart_) {
    atLineStart_ = false;
    current_.kind = code == DOT && current_.leading == 0 ? LineKind::Dot : LineKind::Text;
    dotLine_.clear();
    if (current_.kind == LineKind::Dot) {
      bold_ = boldAtLineStart_;
      doubleStrike_ = doubleStrikeAtLineStart_;
      underlined_ = underlinedAtLineStart_;
    }
  }
  if (current_.kind == LineKind::Dot) {
    if (dotLine_.size() < DOT_LINE_READ) dotLine_.push_back(code);
    return;
  }
  current_.length += blanks_ + 1;
  blanks_ = 0;
  current_.last = code;
  current_.allBold = current_.allBold && (bold_ || doubleStrike_);
  current_.allUnderlined = current_.allUnderlined && underlined_;
  if (code == '#') current_.barred = true;
}

bool BlockLayout::overfull() const {
  return bytes_.size() >= HELD_BYTES || events_.size() >= HELD_EVENTS;
}

void BlockLayout::endLine(bool soft, bool ended) {
  Line line = current_;
  line.soft = soft && ended;
  line.end = events_.size();
  current_ = Line{};
  atLineStart_ = true;
  boldAtLineStart_ = bold_;
  doubleStrikeAtLineStart_ = doubleStrike_;
  underlinedAtLineStart_ = underlined_;
  blanks_ = 0;
  const bool wasPassing = passing_;
  passing_ = false;
  if (wasPassing) {
    if (line.kind == LineKind::Dot) takeDotLine();
    // The line went on as it came: the block goes on after it as after a
    // paragraph, or ends with it.
    if (line.kind == LineKind::Text) {
      blockGoesOn_ = true;
      lastUnitSingle_ = false;
    } else if (!(line.kind == LineKind::Empty && line.soft)) {
      blockGoesOn_ = false;
    }
    return;
  }
  lines_.push_back(line);
  const bool spacing = line.kind == LineKind::Empty && line.soft;
  if (line.kind != LineKind::Text && !spacing) {
    // A dot command sets what follows it, not the block it ends.
    endBlock();
    if (line.kind == LineKind::Dot) takeDotLine();
  } else if (lines_.size() >= HELD_LINES || overfull()) {
    decide(lines_.size(), true);
    replayHeld();
  }
}

// The held lines are the block and, last, what ended it.
void BlockLayout::endBlock() {
  decide(lines_.size(), false);
  replayHeld();
  lastUnitSingle_ = false;
}

void BlockLayout::takeDotLine() {
  std::string command;
  for (const std::uint8_t code : dotLine_) {
    command.push_back(static_cast<char>(lowerCase(static_cast<char>(code))));
  }
  const std::string_view text = std::string_view(command).substr(command.empty() ? 0 : 1);
  if (text.starts_with("oc")) centring_ = text.find("off") == std::string_view::npos;
  if (text.starts_with("lm")) leftMargin_ = std::max<std::size_t>(1, numberIn(text, 1));
  if (text.starts_with("rm")) rightMargin_ = numberIn(text, 65);
}

// The roles of the first `lines` held lines, as a block (or the first part
// of one, when `blockGoesOn`) that they are.
void BlockLayout::decide(std::size_t lines, bool blockGoesOn) {
  std::vector<Unit>& units = units_;
  units.clear();
  bool open = false;
  std::size_t textLines = 0;
  for (std::size_t at = 0; at < lines; ++at) {
    const Line& line = lines_[at];
    if (line.kind != LineKind::Text) continue;
    ++textLines;
    if (!open) units.push_back({at, 0, true});
    Unit& unit = units.back();
    ++unit.count;
    if (line.soft) unit.single = false;
    open = line.soft;
  }
  for (Unit& unit : units) unit.single = unit.single && unit.count == 1;
  const bool firstPart = !blockGoesOn_;
  blockGoesOn_ = blockGoesOn;
  if (units.empty()) return;
  // A block that holds a paragraph of several lines is running text
  // throughout: its hard-returned lines stay line breaks and indents.
  bool multiLine = false;
  for (const Unit& unit : units) multiLine = multiLine || !unit.single;
  runningText_ = (!firstPart && runningText_) || multiLine;
  if (firstPart && !blockGoesOn && textLines == 1 && options_.headings &&
      format_ == DocumentFormat::WordStar3To4) {
    Line& line = lines_[units.front().first];
    const std::size_t width = rightMargin_ >= leftMargin_ ? rightMargin_ - leftMargin_ + 1 : 0;
    const std::size_t doubled = 2 * line.leading + line.length;
    const bool centred =
        centring_ || (line.leading >= INDENT && doubled + 2 >= width && doubled <= width + 2);
    if (line.length <= LONGEST_HEADING && line.last != DOT && !line.barred) {
      if (line.allBold && line.allUnderlined) {
        line.role = LineRole::Heading1;
      } else if (line.allBold) {
        line.role = LineRole::Heading2;
      } else if (line.allUnderlined) {
        line.role = LineRole::Heading3;
      } else if (centred) {
        line.role = LineRole::HeadingCentred;
      }
    }
    return;
  }
  if (runningText_) return;
  for (std::size_t at = 0; at < units.size(); ++at) {
    const Unit& unit = units[at];
    const bool before = at > 0 ? units[at - 1].single : lastUnitSingle_ && !firstPart;
    // Beyond what is held the lines are taken for lines.
    const bool after = at + 1 < units.size() ? units[at + 1].single : blockGoesOn;
    if (unit.single && (before || after)) lines_[unit.first].role = LineRole::Kept;
  }
  lastUnitSingle_ = units.back().single;
}

void BlockLayout::replayHeld() {
  std::size_t from = 0;
  for (const Line& line : lines_) {
    if (line.kind == LineKind::Text) out_.lineRole(line.role);
    if (line.overprinted) {
      for (const Event& event : composed(from, line.end)) passOn(event);
    } else {
      replay(from, line.end);
    }
    from = line.end;
  }
  // What follows the last line held is the line being read: its events
  // and their characters stay.
  events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(from));
  std::size_t kept = 0;
  for (Event& event : events_) {
    if (event.kind != Kind::Characters) continue;
    std::copy(bytes_.begin() + event.at, bytes_.begin() + event.at + event.length,
              bytes_.begin() + static_cast<std::ptrdiff_t>(kept));
    event.at = static_cast<std::uint32_t>(kept);
    kept += event.length;
  }
  bytes_.resize(kept);
  lines_.clear();
}

// The events of one line, its overprinted characters composed.
std::vector<BlockLayout::Event> BlockLayout::composed(std::size_t from, std::size_t to) {
  std::vector<Event> line;
  line.reserve(to - from);
  bool underlined = false;
  for (std::size_t at = from; at < to; ++at) {
    const Event& event = events_[at];
    if (event.kind == Kind::Enhancement &&
        static_cast<Enhancement>(event.value) == Enhancement::Underline) {
      underlined = !underlined;
    }
    if (event.kind != Kind::Backspace) {
      line.push_back(event);
      continue;
    }
    Event* before = line.empty() ? nullptr : &line.back();
    Event* after = at + 1 < to ? &events_[at + 1] : nullptr;
    if (before == nullptr || after == nullptr || before->kind != Kind::Characters ||
        after->kind != Kind::Characters || before->length == 0 || after->length == 0) {
      continue;
    }
    std::uint8_t& base = bytes_[before->at + before->length - 1];
    const std::uint8_t over = bytes_[after->at];
    if (const std::optional<std::uint8_t> letter = composedCharacter(base, over)) {
      base = *letter;
      ++after->at;
      --after->length;
    } else if (over == '_' || base == '_') {
      const Event mark{Kind::Enhancement, static_cast<std::uint8_t>(Enhancement::Underline), 0, 0,
                       0};
      --before->length;
      const std::uint32_t character = base == '_' ? after->at : before->at + before->length;
      ++after->at;
      --after->length;
      if (!underlined) line.push_back(mark);
      line.push_back({Kind::Characters, 0, character, 1, 0});
      if (!underlined) line.push_back(mark);
    }
  }
  return line;
}

void BlockLayout::replay(std::size_t from, std::size_t to) {
  for (std::size_t at = from; at < to; ++at) passOn(events_[at]);
}

void BlockLayout::passOn(const Event& event) {
  switch (event.kind) {
    case Kind::Characters:
      out_.characters(std::span<const std::uint8_t>(bytes_.data() + event.at, event.length));
      return;
    case Kind::Enhancement:
      out_.enhancement(static_cast<Enhancement>(event.value));
      return;
    case Kind::SoftHyphen:
      out_.softHyphen();
      return;
    case Kind::Backspace:
      out_.backspace();
      return;
    case Kind::LineEnd:
      out_.lineEnd(static_cast<LineEnd>(event.value));
      return;
    case Kind::NoteStart:
      out_.noteStart(static_cast<NoteKind>(event.value));
      return;
    case Kind::NoteEnd:
      out_.noteEnd();
      return;
    case Kind::Damaged:
      out_.damagedSequence(event.length | static_cast<std::uint64_t>(event.high) << 32);
      return;
  }
}

}  // namespace swapdoc
