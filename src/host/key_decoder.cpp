#include "host/key_decoder.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/pc_characters.h"
#include "services/text/byte_values.h"

namespace swapdoc::host {

namespace {

constexpr std::uint8_t ENTER = CR;
constexpr int CTRL_MODIFIER = 5;  // the modifier parameter of Ctrl alone
constexpr int SHIFT_MODIFIER = 2;

DecodedKey key(Key k, std::size_t consumed) {
  return {DecodedKey::Status::Key, k, consumed};
}
DecodedKey needMore() {
  return {DecodedKey::Status::NeedMore, {}, 0};
}
DecodedKey extended(ExtendedKey k, std::size_t consumed) {
  return key(Key::extendedKey(k), consumed);
}

struct ControlSequence {
  std::vector<int> parameters;
  char final = 0;
  std::size_t length = 0;
  int parameter(std::size_t i, int fallback) const {
    return i < parameters.size() && parameters[i] > 0 ? parameters[i] : fallback;
  }
};

// Longer than any key's sequence: whatever runs on is no key.
constexpr std::size_t LONGEST_KEY_SEQUENCE = 16;

bool keyFinal(char final, std::string_view finals) {
  return finals.find(final) != std::string_view::npos;
}

// The finals of the CSI sequences that terminals send for keys: arrows,
// Home, End, Begin, F1 to F4, Shift+Tab; rxvt's Shift arrows; the numbered
// keys with '~' (rxvt: '^' Ctrl, '$' Shift, '@' both); CSI u.
constexpr std::string_view CSI_KEY_FINALS = "ABCDEFGHPQRSZabcd~^$@u";
// SS3: arrows, Home, End, Begin, keypad Enter, F1 to F4; rxvt's Ctrl arrows.
constexpr std::string_view SS3_KEY_FINALS = "ABCDEFHMPQRSabcd";

enum class Reading { Done, Incomplete, NoKey };

// A key's sequence after its introducer at `from`: decimal parameters
// separated by ';' or ':', then one final byte of `finals`.
Reading readKeySequence(std::string_view bytes, std::size_t from, std::string_view finals,
                        ControlSequence& sequence) {
  int current = 0;
  bool any = false;
  for (std::size_t i = from; i < bytes.size(); ++i) {
    if (i >= LONGEST_KEY_SEQUENCE) return Reading::NoKey;
    const char b = bytes[i];
    if (b >= '0' && b <= '9') {
      current = std::min(current * 10 + (b - '0'), 9999);
      any = true;
    } else if (b == ';' || b == ':') {
      sequence.parameters.push_back(any ? current : 0);
      current = 0;
      any = false;
    } else if (keyFinal(b, finals)) {
      sequence.parameters.push_back(any ? current : 0);
      sequence.final = b;
      sequence.length = i + 1;
      return Reading::Done;
    } else {
      return Reading::NoKey;
    }
  }
  return Reading::Incomplete;
}

ExtendedKey letterKey(char final, bool ctrl) {
  switch (final) {
    case 'A':
    case 'a':
      return ExtendedKey::Up;
    case 'B':
    case 'b':
      return ExtendedKey::Down;
    case 'C':
      return ctrl ? ExtendedKey::CtrlRight : ExtendedKey::Right;
    case 'D':
      return ctrl ? ExtendedKey::CtrlLeft : ExtendedKey::Left;
    case 'H':
      return ctrl ? ExtendedKey::CtrlHome : ExtendedKey::Home;
    case 'F':
      return ctrl ? ExtendedKey::CtrlEnd : ExtendedKey::End;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return ExtendedKey::Function;
    default:
      return ExtendedKey::Other;
  }
}

ExtendedKey tildeKey(int code, bool ctrl) {
  switch (code) {
    case 1:
    case 7:
      return ctrl ? ExtendedKey::CtrlHome : ExtendedKey::Home;
    case 4:
    case 8:
      return ctrl ? ExtendedKey::CtrlEnd : ExtendedKey::End;
    case 2:
      return ctrl ? ExtendedKey::Other : ExtendedKey::Insert;
    case 3:
      return ctrl ? ExtendedKey::Other : ExtendedKey::Delete;
    case 5:
      return ctrl ? ExtendedKey::CtrlPageUp : ExtendedKey::PageUp;
    case 6:
      return ctrl ? ExtendedKey::CtrlPageDown : ExtendedKey::PageDown;
    default:
      return code >= 11 && code <= 34 ? ExtendedKey::Function : ExtendedKey::Other;
  }
}

// The modifier parameter (1 none, 2 Shift, 5 Ctrl, ...): only Ctrl alone
// makes the PC's Ctrl keys, and only Shift or nothing leaves a key as it is.
std::optional<bool> ctrlOf(int modifier) {
  if (modifier <= 1 || modifier == SHIFT_MODIFIER) return false;
  if (modifier == CTRL_MODIFIER) return true;
  return std::nullopt;
}

ExtendedKey controlSequenceKey(const ControlSequence& sequence) {
  const char final = sequence.final;
  if (final == '~' && sequence.parameter(0, 0) == 27) {
    // xterm's modifyOtherKeys: CSI 27 ; modifier ; code ~
    const bool ctrlEnter =
        sequence.parameter(2, 0) == ENTER && sequence.parameter(1, 1) == CTRL_MODIFIER;
    return ctrlEnter ? ExtendedKey::CtrlEnter : ExtendedKey::Other;
  }
  if (final == 'u') {
    const bool ctrlEnter =
        sequence.parameter(0, 0) == ENTER && sequence.parameter(1, 1) == CTRL_MODIFIER;
    return ctrlEnter ? ExtendedKey::CtrlEnter : ExtendedKey::Other;
  }
  // rxvt marks Ctrl with '^', Shift with '$' and both with '@' in place of '~'.
  if (final == '^' || final == '$') {
    return tildeKey(sequence.parameter(0, 0), final == '^');
  }
  if (final == '@') return ExtendedKey::Other;
  const std::optional<bool> ctrl = ctrlOf(sequence.parameter(1, 1));
  if (!ctrl) return ExtendedKey::Other;
  if (final == '~') return tildeKey(sequence.parameter(0, 0), *ctrl);
  // rxvt's Shift arrows are lower-case letters; Shift leaves an arrow an arrow.
  if (final == 'c') return ExtendedKey::Right;
  if (final == 'd') return ExtendedKey::Left;
  return letterKey(final, *ctrl);
}

// rxvt's Ctrl arrows are SS3 with lower-case letters.
ExtendedKey ss3Key(const ControlSequence& sequence) {
  const char final = sequence.final;
  if (final == 'c') return ExtendedKey::CtrlRight;
  if (final == 'd') return ExtendedKey::CtrlLeft;
  const std::optional<bool> ctrl = ctrlOf(sequence.parameter(0, 1));
  if (!ctrl) return ExtendedKey::Other;
  return letterKey(final, *ctrl);
}

DecodedKey escapeAlone() {
  return key(Key::character(27), 1);
}

DecodedKey keySequence(std::string_view bytes, std::size_t from, bool ss3, bool complete) {
  ControlSequence sequence;
  switch (readKeySequence(bytes, from, ss3 ? SS3_KEY_FINALS : CSI_KEY_FINALS, sequence)) {
    case Reading::Incomplete:
      return complete ? escapeAlone() : needMore();
    case Reading::NoKey:
      return escapeAlone();
    case Reading::Done:
      break;
  }
  if (ss3 && sequence.final == 'M') {
    return key(Key::character(ENTER), sequence.length);  // keypad Enter
  }
  return extended(ss3 ? ss3Key(sequence) : controlSequenceKey(sequence), sequence.length);
}

// Esc starts a key's sequence only when a CSI or SS3 form of a key follows;
// before anything else it is the Esc key, and what follows is typed after it.
DecodedKey escapeSequence(std::string_view bytes, bool complete) {
  if (bytes.size() == 1) return complete ? escapeAlone() : needMore();
  const char second = bytes[1];
  if (second == 'O') return keySequence(bytes, 2, true, complete);
  if (second != '[') return escapeAlone();
  if (bytes.size() >= 3 && bytes[2] == '[') {
    // The Linux console's F1 to F5: ESC [ [ A to E.
    if (bytes.size() == 3) return complete ? escapeAlone() : needMore();
    if (bytes[3] >= 'A' && bytes[3] <= 'E') return extended(ExtendedKey::Function, 4);
    return escapeAlone();
  }
  return keySequence(bytes, 2, false, complete);
}

DecodedKey characterKey(std::string_view bytes, const KeyBytes& context) {
  const Utf8Character character =
      context.charset != nullptr ? context.charset->decode(bytes) : decodeUtf8(bytes);
  if (character.length == 0) {
    return context.complete ? extended(ExtendedKey::Other, bytes.size()) : needMore();
  }
  if (!character.character) return extended(ExtendedKey::Other, character.length);
  const std::optional<std::uint8_t> code = codeOfCharacter(*character.character);
  if (!code) return extended(ExtendedKey::Other, character.length);
  return key(Key::character(*code), character.length);
}

}  // namespace

DecodedKey decodeTerminalKey(std::string_view bytes, const KeyBytes& context) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first == ESC) return escapeSequence(bytes, context.complete);
  // The terminal's Backspace sends 127 or 8; the Delete key has its own sequence.
  if (first == DELETE || first == BACKSPACE) return key(Key::character(BACKSPACE), 1);
  if (first == '\n' && context.typedBeforeStart) return key(Key::character(ENTER), 1);
  if (first < 0x80) return key(Key::character(first), 1);
  return characterKey(bytes, context);
}

DecodedKey decodeStreamKey(std::string_view bytes, const KeyBytes& context) {
  const bool complete = context.complete;
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first == '\n') return key(Key::character(ENTER), 1);
  if (first == '\r') {
    if (bytes.size() == 1 && !complete) return needMore();
    return key(Key::character(ENTER), bytes.size() > 1 && bytes[1] == '\n' ? 2 : 1);
  }
  if (first < 0x80) return key(Key::character(first), 1);
  const Utf8Character character = decodeUtf8(bytes);
  if (character.length == 0 && !complete) return needMore();
  if (character.character) {
    const std::optional<std::uint8_t> code = codeOfCharacter(*character.character);
    if (!code) return extended(ExtendedKey::Other, character.length);
    return key(Key::character(*code), character.length);
  }
  return key(Key::character(first), 1);
}

}  // namespace swapdoc::host
