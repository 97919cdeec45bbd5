#pragma once

#include <cstdint>

namespace swapdoc {

// The system's error numbers. Each is raised by the operations that name it;
// the message is looked up only when a report is written.
using ErrorNumber = std::uint8_t;

namespace errors {
constexpr ErrorNumber ILLEGAL_FUNCTION_CALL = 5;
constexpr ErrorNumber NUMERIC_OVERFLOW = 6;  // "Overflow"
constexpr ErrorNumber OUT_OF_MEMORY = 7;
constexpr ErrorNumber OUT_OF_STRING_SPACE = 14;
constexpr ErrorNumber DEVICE_TIMEOUT = 24;
constexpr ErrorNumber DEVICE_FAULT = 25;
constexpr ErrorNumber OUT_OF_PAPER = 27;
constexpr ErrorNumber BAD_FILE_NUMBER = 52;
constexpr ErrorNumber FILE_NOT_FOUND = 53;
constexpr ErrorNumber BAD_FILE_MODE = 54;
constexpr ErrorNumber FILE_ALREADY_OPEN = 55;
constexpr ErrorNumber DEVICE_IO_ERROR = 57;
constexpr ErrorNumber DISK_FULL = 61;
constexpr ErrorNumber INPUT_PAST_END = 62;
constexpr ErrorNumber BAD_FILE_NAME = 64;
constexpr ErrorNumber TOO_MANY_FILES = 67;
constexpr ErrorNumber DEVICE_UNAVAILABLE = 68;
constexpr ErrorNumber DISK_WRITE_PROTECT = 70;
constexpr ErrorNumber DISK_NOT_READY = 71;
constexpr ErrorNumber DISK_MEDIA_ERROR = 72;
}  // namespace errors

}  // namespace swapdoc
