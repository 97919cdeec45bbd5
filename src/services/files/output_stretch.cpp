#include "services/files/output_stretch.h"

#include <cstring>

namespace swapdoc {

namespace {

std::span<std::uint8_t> roomOf(Channel& channel) {
  if (channel.file == nullptr || channel.dead) return {};
  return channel.file->writeRoom();
}

}  // namespace

OutputStretch::OutputStretch(Channel& channel) : channel_(channel) {
  const std::span<std::uint8_t> room = roomOf(channel);
  const auto filled = static_cast<std::size_t>(channel.validCount);
  inRoom_ = room.size() >= RECORD_SIZE;
  if (inRoom_) {
    // The record being filled begins the room's first record.
    start_ = room.data();
    std::memcpy(start_, channel.buffer.data(), filled);
    end_ = room.data() + room.size();
  } else {
    start_ = record_.data();
    std::memcpy(start_, channel.buffer.data(), filled);
    end_ = start_ + RECORD_SIZE;
  }
  cursor_ = start_ + filled;
}

void OutputStretch::settle(std::uint8_t* cursor) {
  const auto total = static_cast<std::size_t>(cursor - start_);
  cursor_ = cursor;
  if (!inRoom_) {
    std::memcpy(channel_.buffer.data(), start_, total);
    channel_.validCount = static_cast<int>(total);
    return;
  }
  const std::size_t whole = total / RECORD_SIZE * RECORD_SIZE;
  if (whole > 0) {
    // The channel's record holds the last one written, under what follows.
    std::memcpy(channel_.buffer.data(), start_ + whole - RECORD_SIZE, RECORD_SIZE);
    channel_.file->wroteInRoom(whole);
    channel_.recordNumber += whole / RECORD_SIZE;
  }
  std::memcpy(channel_.buffer.data(), start_ + whole, total - whole);
  channel_.validCount = static_cast<int>(total - whole);
}

}  // namespace swapdoc
