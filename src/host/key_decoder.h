#pragma once

#include <cstddef>
#include <string_view>

#include "services/console/key.h"

namespace swapdoc::host {

struct DecodedKey {
  enum class Status { Key, NeedMore };
  Status status = Status::NeedMore;
  Key key;
  std::size_t consumed = 0;
};

// The first key in the bytes a terminal sent, as the PC keyboard would have
// reported it. A prefix that may still grow into a longer sequence gives
// NeedMore unless `complete` says no more bytes are coming soon (a bare Esc
// is told from a sequence that way). `bytes` must not be empty.
DecodedKey decodeTerminalKey(std::string_view bytes, bool complete);

// The first key in bytes read from a pipe or file: LF, or CR LF, is Enter;
// UTF-8 where the bytes form it, raw codes otherwise.
DecodedKey decodeStreamKey(std::string_view bytes, bool complete);

}  // namespace swapdoc::host
