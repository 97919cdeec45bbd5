#include <gtest/gtest.h>

#include "flow/command_line/shown_names.h"

namespace swapdoc {
namespace {

// What a terminal must not take as its own (controls, text that turns or
// breaks the line) and the empty name are quoted as a shell reads them
// back; everything else shows as it is.
TEST(ShownNames, QuoteWhatATerminalWouldActOnOrShowAsNothing) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"memo.ws", "memo.ws"},
      {"caf\xc3\xa9.ws", "caf\xc3\xa9.ws"},
      {std::string_view(), "''"},
      {"nl\nname", "'nl'$'\\n''name'"},
      {"it's\n", "'it'\\''s'$'\\n'"},
      {"\xe2\x80\xaetxt.exe", "''$'\\342\\200\\256''txt.exe'"},
      {"a\xe2\x80\xa8z", "'a'$'\\342\\200\\250''z'"},
      {"a\xe2\x80\xa9z", "'a'$'\\342\\200\\251''z'"},
      {"a\xe2\x81\xa6z\xe2\x81\xa9", "'a'$'\\342\\201\\246''z'$'\\342\\201\\251'"},
      {"a\xe2\x80\x8fz", "'a'$'\\342\\200\\217''z'"},
      {"a\xd8\x9cz", "'a'$'\\330\\234''z'"},
      // Their neighbours are printable.
      {"a\xe2\x80\xa7z\xe2\x80\xafz", "a\xe2\x80\xa7z\xe2\x80\xafz"},
      {"a\xe2\x81\xa5z\xe2\x81\xb0z", "a\xe2\x81\xa5z\xe2\x81\xb0z"},
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(shownName(name), shown) << name;
}

}  // namespace
}  // namespace swapdoc
