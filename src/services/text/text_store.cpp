#include "services/text/text_store.h"

#include "services/errors/run_error.h"

namespace swapdoc {

void TextStore::requireRoom(std::size_t charge) const {
  if (charge > capacity_ - used_) raiseError(errors::OUT_OF_STRING_SPACE);
}

void TextStore::take(std::size_t charge) {
  requireRoom(charge);
  used_ += charge;
}

void TextStore::regrow(std::size_t oldCharge, std::size_t newCharge) {
  requireRoom(newCharge);
  used_ = used_ - oldCharge + newCharge;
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
