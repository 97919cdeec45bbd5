#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace swapdoc {

// A file with no name in the host's directory for temporary files, gone
// once it is closed, whatever ends the run: bytes written to it, then read
// back from its start. Raises PathError when the disk has no more room or
// for other faults, in the system's words and naming the directory
// ("/tmp: Disk full").
class ScratchFile {
 public:
  virtual ~ScratchFile() = default;
  virtual void write(std::span<const std::uint8_t> bytes) = 0;
  // The next bytes from the start of what was written; 0 at its end.
  virtual std::size_t readBack(std::span<std::uint8_t> into) = 0;
};

}  // namespace swapdoc
