#pragma once

#include <exception>
#include <istream>
#include <string>

#include "conversion/from_pandoc/wordstar_document_writer.h"

namespace swapdoc {

// Input that is not pandoc's JSON document, or one of an API version this
// program does not read: the words of the message.
class DocumentError : public std::exception {
 public:
  explicit DocumentError(std::string words) : words_(std::move(words)) {}
  const char* what() const noexcept override { return words_.c_str(); }

 private:
  std::string words_;
};

// Reads pandoc's JSON document from `input` and hands each block of its
// body to `writer` as soon as the block is whole, so that only one block is
// held at a time; the document's metadata is passed over. Raises
// DocumentError, and passes on what reading `input` raises.
void readPandocJson(std::istream& input, WordStarDocumentWriter& writer);

}  // namespace swapdoc
