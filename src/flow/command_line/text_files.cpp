/*
 * Gathers small writes into blocks before they reach a file. ScratchSpill opens its scratch file
 * only once a block has filled, and copyInto() then hands everything to another sink.
 */
#include "flow/command_line/text_files.h"

#include <vector>

#include "services/errors/error_messages.h"
#include "services/errors/run_error.h"

namespace swapdoc {

namespace {

constexpr std::size_t BLOCK = 1 << 16;

std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// `step` on the scratch file, whose faults are told apart from the
// input's and the output's.
template <typename Step>
auto onScratch(Step step) {
  constexpr std::string_view WORDS = "scratch file for notes: ";
  try {
    return step();
  } catch (const RunError& error) {
    throw ScratchFailure{std::string(WORDS) + std::string(errorMessage(error.number()))};
  } catch (const PathError& error) {
    throw ScratchFailure{std::string(WORDS) + error.what(),
                         error.kind() == PathError::Kind::TooManyFiles};
  }
}

}  // namespace

void FileSink::write(std::string_view text) {
  // A block of its own goes as it is.
  if (buffer_.empty() && text.size() >= BLOCK) {
    file_.write(bytesOf(text));
    return;
  }
  // With text already waiting, even a large piece is appended, since writing it directly would put
  // it ahead of earlier bytes.
  buffer_.append(text);
  if (buffer_.size() >= BLOCK) flush();
}

void FileSink::flush() {
  if (buffer_.empty()) return;
  file_.write(bytesOf(buffer_));
  buffer_.clear();
}

void ScratchSpill::write(std::string_view text) {
  buffer_.append(text);
  if (buffer_.size() >= BLOCK) flush();
}

void ScratchSpill::copyInto(TextSink& out) {
  // Without a file nothing was spilled, and the buffer holds it all.
  if (!file_) {
    out.write(buffer_);
    buffer_.clear();
    return;
  }
  // The tail still in memory joins the spilled blocks before they are read back.
  flush();
  std::vector<std::uint8_t> block(BLOCK);
  // Only the reading is wrapped: a fault in out.write() is not the scratch file's and must not
  // become a ScratchFailure.
  while (const std::size_t got = onScratch([&] { return file_->readBack(block); })) {
    out.write(std::string_view(reinterpret_cast<const char*>(block.data()), got));
  }
}

void ScratchSpill::flush() {
  if (buffer_.empty()) return;
  onScratch([&] {
    if (!file_) file_ = paths_.openScratch();
    file_->write(bytesOf(buffer_));
  });
  buffer_.clear();
}

}  // namespace swapdoc
