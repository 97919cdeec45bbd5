#include "services/console/number_reading.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "services/errors/run_error.h"
#include "services/text/ascii.h"

namespace swapdoc {

namespace {

// The largest and smallest magnitudes the system's numbers hold.
constexpr double LARGEST = 0x1p127;  // 1.701411834604692E+38
constexpr double SMALLEST = 0x1p-128;
constexpr long EXPONENT_CAP = 100000;

// Reads a text one character at a time, skipping the blanks that may stand
// anywhere in a number.
class NumberText {
 public:
  explicit NumberText(std::string_view text) : text_(text) {}

  char peek() {
    while (at_ < text_.size() && isBlank(text_[at_])) ++at_;
    return at_ < text_.size() ? text_[at_] : '\0';
  }
  char peekUpper() { return upperCase(peek()); }
  void take() { ++at_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

int digitValue(char c, int radix) {
  int value = -1;
  if (c >= '0' && c <= '9') {
    value = c - '0';
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  }
  return value < radix ? value : -1;
}

double radixNumber(NumberText& text) {
  int radix = 8;
  if (text.peekUpper() == 'H') {
    radix = 16;
    text.take();
  } else if (text.peekUpper() == 'O') {
    text.take();
  }
  long value = 0;
  for (int digit = digitValue(text.peekUpper(), radix); digit >= 0;
       digit = digitValue(text.peekUpper(), radix)) {
    value = value * radix + digit;
    if (value > 0xFFFF) raiseError(errors::NUMERIC_OVERFLOW);
    text.take();
  }
  return static_cast<double>(value >= 0x8000 ? value - 0x10000 : value);
}

long exponentPart(NumberText& text) {
  const char mark = text.peekUpper();
  if (mark != 'E' && mark != 'D') return 0;
  text.take();
  bool negative = false;
  if (text.peek() == '+' || text.peek() == '-') {
    negative = text.peek() == '-';
    text.take();
  }
  long exponent = 0;
  for (char c = text.peek(); c >= '0' && c <= '9'; c = text.peek()) {
    if (exponent < EXPONENT_CAP) exponent = exponent * 10 + (c - '0');
    text.take();
  }
  return negative ? -exponent : exponent;
}

double decimalNumber(NumberText& text) {
  bool negative = false;
  if (text.peek() == '+' || text.peek() == '-') {
    negative = text.peek() == '-';
    text.take();
  }
  std::string digits;
  long exponent = 0;
  bool point = false;
  for (char c = text.peek();; c = text.peek()) {
    if (c >= '0' && c <= '9') {
      if (!(digits.empty() && c == '0')) digits.push_back(c);
      if (point) --exponent;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    text.take();
  }
  exponent += exponentPart(text);
  if (digits.empty()) return 0.0;

  // The magnitude's decimal order decides overflow before any rounding.
  const long order = exponent + static_cast<long>(digits.size()) - 1;
  if (order > 39) raiseError(errors::NUMERIC_OVERFLOW);
  if (order < -40) return 0.0;
  const std::string literal = digits + "e" + std::to_string(exponent);
  // The literal is digits and an exponent alone, which reads the same in
  // every locale; the C library's reading keeps the program clear of the
  // maths library that the C++ one would load at every start.
  double value = std::strtod(literal.c_str(), nullptr);
  if (value > LARGEST) raiseError(errors::NUMERIC_OVERFLOW);
  if (value < SMALLEST) return 0.0;
  return negative ? -value : value;
}

}  // namespace

double numberFromText(std::string_view text) {
  NumberText reader(text);
  if (reader.peek() == '&') {
    reader.take();
    return radixNumber(reader);
  }
  return decimalNumber(reader);
}

std::int16_t roundToInteger(double value) {
  if (!(value > -32768.5 && value < 32767.5)) raiseError(errors::NUMERIC_OVERFLOW);
  if (std::fabs(value) < 0.5) return 0;
  // Halves away from zero; within these bounds the cut to a whole number
  // is exact, and so is what it leaves.
  const auto whole = static_cast<std::int16_t>(value);
  const double rest = value - whole;
  if (rest >= 0.5) return static_cast<std::int16_t>(whole + 1);
  if (rest <= -0.5) return static_cast<std::int16_t>(whole - 1);
  return whole;
}

}  // namespace swapdoc
