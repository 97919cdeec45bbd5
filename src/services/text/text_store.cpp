#include "services/text/text_store.h"

#include "services/errors/run_error.h"

namespace swapdoc {

void TextStore::noRoom() {
  raiseError(errors::OUT_OF_STRING_SPACE);
}

void TextStore::takeChannelRecord() {
  if (recordsFree_ > 0) {
    --recordsFree_;
    return;
  }
  if (CHANNEL_RECORD_SIZE > capacity_ - used_) raiseError(errors::OUT_OF_MEMORY);
  used_ += CHANNEL_RECORD_SIZE;
  ++recordsCarved_;
}

void TextStore::giveChannelRecord() {
  ++recordsFree_;
}

}  // namespace swapdoc
