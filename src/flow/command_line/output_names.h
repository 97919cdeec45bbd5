#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "flow/command_line/conversion_run.h"

namespace swapdoc {

// The name of a FILE's output: its last extension replaced by WS (to-ws),
// TXT (to-dos) or MD (to-md), or that extension added when it has none or
// when it is digits only (CHAP.001 -> CHAP.001.TXT). The new extension
// is in capitals when the old one has a capital letter, in lower case when
// it has letters and none is a capital; an extension without letters (or
// none at all) leaves the choice to the whole name. A leading dot starts no
// extension: ".profile" has none.
std::string outputNameFor(std::string_view fileName, Direction direction);

// The output's path: beside the FILE, or in `directory` when one is given.
std::string outputPathFor(std::string_view file, Direction direction,
                          const std::optional<std::string>& directory);

// The path with its "." names, repeated slashes and "name/.." pairs taken
// out, as a path's lexical normal form has them, so that two spellings of
// one place compare equal; nothing on the disk is looked at.
std::string lexicallyNormal(std::string_view path);

}  // namespace swapdoc
