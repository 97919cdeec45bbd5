#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace swapdoc::testing {

// A JSON value as the tests read one (pandoc's document tree, info's
// objects): enough of JSON for them, strict about its syntax and about
// its strings: UTF-8 only, no control character unescaped, no escape JSON
// does not have, no lone surrogate.
struct JsonValue {
  enum class Kind { Null, Boolean, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string string;
  std::vector<JsonValue> array;
  std::map<std::string, JsonValue> object;

  // The member `name` of an object; a null value when there is none.
  const JsonValue& operator[](const std::string& name) const;
  bool isNull() const { return kind == Kind::Null; }
};

// Throws std::runtime_error naming the offset of what is not JSON.
JsonValue parseJson(std::string_view text);

}  // namespace swapdoc::testing
