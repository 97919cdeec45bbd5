/*
 * Turns a document into a WordStar one by way of pandoc's JSON. convertFromDocument() takes the
 * input itself when it is JSON, or else the file a pandoc run gives back, and wraps it in a
 * FileStreamBuffer for the JSON reader, which drives the writer. The writer's counts of what was
 * lost are returned, for lostWarning() to put into words.
 */
#include "flow/command_line/pandoc_run.h"

#include <istream>
#include <memory>
#include <streambuf>
#include <vector>

#include "conversion/from_pandoc/pandoc_json_reader.h"
#include "flow/command_line/text_files.h"

namespace swapdoc {

namespace {

constexpr std::size_t BLOCK = 1 << 16;

// A HostFile read as a stream, a block at a time; what its reads raise
// passes through the stream's reader.
class FileStreamBuffer : public std::streambuf {
 public:
  explicit FileStreamBuffer(HostFile& file) : file_(file), block_(BLOCK) {}

 protected:
  int_type underflow() override {
    const std::size_t got =
        file_.read(std::span(reinterpret_cast<std::uint8_t*>(block_.data()), block_.size()));
    if (got == 0) return traits_type::eof();
    setg(block_.data(), block_.data(), block_.data() + got);
    // to_int_type() keeps a byte of 0xFF from being taken for eof(), as a plain negative char
    // could be.
    return traits_type::to_int_type(block_[0]);
  }

 private:
  // Borrowed, so the file has to outlive this buffer.
  HostFile& file_;
  std::vector<char> block_;
};

std::string counted(std::uint64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

LostInWriting convertFromDocument(HostFile& input, HostFile& output, HostPaths& paths,
                                  Pandoc* pandoc, const FromDocument& from) {
  // Declared ahead of the stream buffer that borrows it, so that it is destroyed later.
  std::unique_ptr<HostFile> converted;
  if (from.format != PANDOC_JSON) {
    if (pandoc == nullptr) throw PandocMissing("no pandoc to run");
    converted = pandoc->readAsJson(from.format, input);
  }
  HostFile& json = converted ? *converted : input;
  FileSink sink(output);
  ScratchSpill notes(paths);
  WordStarDocumentWriter writer(sink, notes, from.layout);
  FileStreamBuffer buffer(json);
  std::istream stream(&buffer);
  readPandocJson(stream, writer);
  // pandoc's end is known, and its failure raised, only at its last read.
  if (converted) {
    std::vector<std::uint8_t> rest(BLOCK);
    while (converted->read(rest) != 0) {
    }
    converted->close();
  }
  writer.finish();
  sink.flush();
  input.close();
  output.close();
  return writer.lost();
}

// Two elements and one character give "2 elements ...; 1 character ...", and with both counts zero
// the words stay empty.
std::string lostWarning(const LostInWriting& lost) {
  std::string words;
  if (lost.elements > 0) {
    words = counted(lost.elements, "element", "elements") +
            " WordStar cannot hold (raw blocks, math, citations) written as text or dropped";
  }
  if (lost.characters > 0) {
    if (!words.empty()) words += "; ";
    words += counted(lost.characters, "character", "characters") +
             " beyond code page 437 written as the nearest ASCII";
  }
  return words;
}

}  // namespace swapdoc
