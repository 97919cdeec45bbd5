#include "support/json_value.h"

#include <cstdlib>
#include <stdexcept>

namespace swapdoc::testing {

namespace {

class JsonParser {
 public:
  explicit JsonParser(std::string_view text) : text_(text) {}

  JsonValue document() {
    JsonValue value = parseValue();
    skipBlanks();
    if (at_ != text_.size()) fail("text after the value");
    return value;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error("not JSON at offset " + std::to_string(at_) + ": " + what);
  }
  void skipBlanks() {
    while (at_ < text_.size() &&
           std::string_view(" \t\r\n").find(text_[at_]) != std::string_view::npos) {
      ++at_;
    }
  }
  char peek() {
    skipBlanks();
    if (at_ == text_.size()) fail("end of the text");
    return text_[at_];
  }
  void expect(char c) {
    if (peek() != c) fail(std::string("expected ") + c);
    ++at_;
  }
  bool takeWord(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  JsonValue parseValue() {
    JsonValue value;
    const char c = peek();
    if (c == '{') {
      value.kind = JsonValue::Kind::Object;
      ++at_;
      if (peek() == '}') {
        ++at_;
        return value;
      }
      for (;;) {
        if (peek() != '"') fail("expected a name");
        std::string name = parseString();
        expect(':');
        value.object[name] = parseValue();
        if (peek() == ',') {
          ++at_;
          continue;
        }
        expect('}');
        return value;
      }
    }
    if (c == '[') {
      value.kind = JsonValue::Kind::Array;
      ++at_;
      if (peek() == ']') {
        ++at_;
        return value;
      }
      for (;;) {
        value.array.push_back(parseValue());
        if (peek() == ',') {
          ++at_;
          continue;
        }
        expect(']');
        return value;
      }
    }
    if (c == '"') {
      value.kind = JsonValue::Kind::String;
      value.string = parseString();
      return value;
    }
    if (takeWord("true") || takeWord("false")) {
      value.kind = JsonValue::Kind::Boolean;
      value.boolean = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
      return value;
    }
    if (takeWord("null")) return value;
    const char* start = text_.data() + at_;
    char* end = nullptr;
    value.number = std::strtod(start, &end);
    if (end == start) fail("expected a value");
    value.kind = JsonValue::Kind::Number;
    at_ += static_cast<std::size_t>(end - start);
    return value;
  }

  static void appendUtf8(std::string& out, unsigned long c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }

  unsigned long hex4() {
    if (at_ + 4 > text_.size()) fail("a short \\u escape");
    const std::string digits(text_.substr(at_, 4));
    if (digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      fail("a \\u escape that is not hexadecimal");
    }
    at_ += 4;
    return std::strtoul(digits.c_str(), nullptr, 16);
  }

  // A character of four hexadecimal digits, or a surrogate pair of two.
  unsigned long escapedCharacter() {
    const unsigned long code = hex4();
    if (code >= 0xDC00 && code < 0xE000) fail("a lone low surrogate");
    if (code < 0xD800 || code >= 0xDC00) return code;
    if (!takeWord("\\u")) fail("a lone high surrogate");
    const unsigned long low = hex4();
    if (low < 0xDC00 || low >= 0xE000) fail("a high surrogate without its low one");
    return 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
  }

  // The bytes of one UTF-8 character that starts at the offset, which
  // JSON text must be: no overlong form, surrogate or cut-off sequence.
  void copyUtf8(std::string& out) {
    const auto byte = [&](std::size_t at) -> unsigned char {
      return at < text_.size() ? static_cast<unsigned char>(text_[at]) : 0;
    };
    const unsigned char lead = byte(at_);
    std::size_t length = 1;
    unsigned long code = lead;
    if (lead >= 0xF0) {
      length = 4;
      code = lead & 0x07u;
    } else if (lead >= 0xE0) {
      length = 3;
      code = lead & 0x0Fu;
    } else if (lead >= 0xC0) {
      length = 2;
      code = lead & 0x1Fu;
    } else if (lead >= 0x80) {
      fail("a stray UTF-8 continuation byte");
    }
    for (std::size_t next = 1; next < length; ++next) {
      if ((byte(at_ + next) & 0xC0) != 0x80) fail("a cut-off UTF-8 sequence");
      code = (code << 6) | (byte(at_ + next) & 0x3Fu);
    }
    constexpr unsigned long SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < SMALLEST[length] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) {
      fail("bytes that are not UTF-8");
    }
    out.append(text_.substr(at_, length));
    at_ += length;
  }

  std::string parseString() {
    expect('"');
    std::string out;
    while (at_ < text_.size() && text_[at_] != '"') {
      if (static_cast<unsigned char>(text_[at_]) < 0x20) fail("a control character in a string");
      if (text_[at_] != '\\') {
        copyUtf8(out);
        continue;
      }
      ++at_;
      if (at_ == text_.size()) break;
      const char escaped = text_[at_++];
      switch (escaped) {
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'r':
          out += '\r';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'u':
          appendUtf8(out, escapedCharacter());
          break;
        case '"':
        case '\\':
        case '/':
          out += escaped;
          break;
        default:
          fail("an unknown escape");
      }
    }
    if (at_ == text_.size()) fail("an unended string");
    ++at_;
    return out;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

const JsonValue& JsonValue::operator[](const std::string& name) const {
  static const JsonValue NONE;
  const auto found = object.find(name);
  return found == object.end() ? NONE : found->second;
}

JsonValue parseJson(std::string_view text) {
  return JsonParser(text).document();
}

}  // namespace swapdoc::testing
