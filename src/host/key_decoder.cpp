#include "host/key_decoder.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "host/cp437.h"

namespace swapdoc::host {

namespace {

constexpr char ESC = '\x1b';
constexpr std::uint8_t BACKSPACE = 8;
constexpr std::uint8_t ENTER = 13;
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

// CSI: parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F, one final
// byte 0x40-0x7E. Length 0 while incomplete.
ControlSequence readControlSequence(std::string_view bytes) {
  ControlSequence sequence;
  int current = 0;
  bool any = false;
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b >= '0' && b <= '9') {
      current = current * 10 + (b - '0');
      if (current > 9999) current = 9999;
      any = true;
    } else if (b == ';' || b == ':') {
      sequence.parameters.push_back(any ? current : 0);
      current = 0;
      any = false;
    } else if (b >= 0x30 && b <= 0x3F) {
      any = true;  // private markers such as '?', kept out of the numbers
    } else if (b >= 0x20 && b <= 0x2F) {
      continue;
    } else if (b >= 0x40 && b <= 0x7E) {
      sequence.parameters.push_back(any ? current : 0);
      sequence.final = static_cast<char>(b);
      sequence.length = i + 1;
      return sequence;
    } else {
      sequence.final = 0;  // not a sequence after all
      sequence.length = i;
      return sequence;
    }
  }
  return sequence;
}

ExtendedKey letterKey(char final, bool ctrl) {
  switch (final) {
    case 'A':
      return ExtendedKey::Up;
    case 'B':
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
  // rxvt marks Ctrl with '^' and Shift with '$' in place of '~'.
  if (final == '^' || final == '$') {
    return tildeKey(sequence.parameter(0, 0), final == '^');
  }
  const std::optional<bool> ctrl = ctrlOf(sequence.parameter(1, 1));
  if (!ctrl) return ExtendedKey::Other;
  if (final == '~') return tildeKey(sequence.parameter(0, 0), *ctrl);
  return letterKey(final, *ctrl);
}

DecodedKey escapeSequence(std::string_view bytes, bool complete) {
  if (bytes.size() == 1) return complete ? key(Key::character(27), 1) : needMore();
  const char second = bytes[1];
  if (second == '[') {
    if (bytes.size() >= 3 && bytes[2] == '[') {
      // The Linux console's F1 to F5: ESC [ [ A to E.
      if (bytes.size() == 3) return complete ? key(Key::character(27), 1) : needMore();
      return extended(ExtendedKey::Function, 4);
    }
    const ControlSequence sequence = readControlSequence(bytes);
    if (sequence.length == 0) return complete ? key(Key::character(27), 1) : needMore();
    if (sequence.final == 0) return extended(ExtendedKey::Other, sequence.length);
    return extended(controlSequenceKey(sequence), sequence.length);
  }
  if (second == 'O') {
    if (bytes.size() == 2) return complete ? key(Key::character(27), 1) : needMore();
    const char final = bytes[2];
    if (final == 'M') return key(Key::character(ENTER), 3);
    return extended(letterKey(final, false), 3);
  }
  if (second == ESC) return key(Key::character(27), 1);
  // Alt with a key: no PC code of its own here.
  const Utf8Character character = decodeUtf8(bytes.substr(1));
  if (character.length == 0) {
    return complete ? extended(ExtendedKey::Other, bytes.size()) : needMore();
  }
  return extended(ExtendedKey::Other, 1 + character.length);
}

DecodedKey characterKey(std::string_view bytes, bool complete) {
  const Utf8Character character = decodeUtf8(bytes);
  if (character.length == 0) {
    return complete ? extended(ExtendedKey::Other, bytes.size()) : needMore();
  }
  if (!character.character) return extended(ExtendedKey::Other, character.length);
  const std::optional<std::uint8_t> code = codeOfCharacter(*character.character);
  if (!code) return extended(ExtendedKey::Other, character.length);
  return key(Key::character(*code), character.length);
}

}  // namespace

DecodedKey decodeTerminalKey(std::string_view bytes, bool complete) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first == ESC) return escapeSequence(bytes, complete);
  // The terminal's Backspace sends 127 or 8; the Delete key has its own sequence.
  if (first == 127 || first == BACKSPACE) return key(Key::character(BACKSPACE), 1);
  if (first < 0x80) return key(Key::character(first), 1);
  return characterKey(bytes, complete);
}

DecodedKey decodeStreamKey(std::string_view bytes, bool complete) {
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
