#include "services/errors/error_messages.h"

#include <array>
#include <utility>

namespace swapdoc {

namespace {

constexpr std::array<std::pair<ErrorNumber, std::string_view>, 20> ERROR_MESSAGE_TABLE{{
    {errors::ILLEGAL_FUNCTION_CALL, "Illegal function call"},
    {errors::NUMERIC_OVERFLOW, "Overflow"},
    {errors::OUT_OF_MEMORY, "Out of memory"},
    {errors::OUT_OF_STRING_SPACE, "Out of string space"},
    {errors::DEVICE_TIMEOUT, "Device Timeout"},
    {errors::DEVICE_FAULT, "Device Fault"},
    {errors::OUT_OF_PAPER, "Out of Paper"},
    {errors::BAD_FILE_NUMBER, "Bad file number"},
    {errors::FILE_NOT_FOUND, "File not found"},
    {errors::BAD_FILE_MODE, "Bad file mode"},
    {errors::FILE_ALREADY_OPEN, "File already open"},
    {errors::DEVICE_IO_ERROR, "Device I/O Error"},
    {errors::DISK_FULL, "Disk full"},
    {errors::INPUT_PAST_END, "Input past end"},
    {errors::BAD_FILE_NAME, "Bad file name"},
    {errors::TOO_MANY_FILES, "Too many files"},
    {errors::DEVICE_UNAVAILABLE, "Device Unavailable"},
    {errors::DISK_WRITE_PROTECT, "Disk Write Protect"},
    {errors::DISK_NOT_READY, "Disk not Ready"},
    {errors::DISK_MEDIA_ERROR, "Disk Media Error"},
}};

constexpr std::string_view UNPRINTABLE_ERROR = "Unprintable error";

}  // namespace

std::string_view errorMessage(ErrorNumber number) {
  for (const auto& [entry, message] : ERROR_MESSAGE_TABLE) {
    if (entry == number) return message;
  }
  return UNPRINTABLE_ERROR;
}

}  // namespace swapdoc
