#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace swapdoc {

enum class Device : std::uint8_t {
  Disk,
  Keyboard,  // KYBD
  Screen,    // SCRN
  Cassette,  // CAS1
  Com1,
  Com2,
  Printer1,  // LPT1
  Printer2,
  Printer3,
};

// 8 name bytes then 3 extension bytes, padded with spaces, letters as typed.
using NameField = std::array<std::uint8_t, 11>;

struct FileSpec {
  Device device = Device::Disk;
  int drive = 0;  // 0 the current drive, 1 to 25 the drives A to Y
  NameField nameField{};
};

constexpr int CURRENT_DRIVE = 0;
constexpr std::size_t NAME_LENGTH = 8;
constexpr std::size_t EXTENSION_LENGTH = 3;

// Reads a file name: an optional drive letter or device name and a colon,
// then the name and extension into the 11-byte field. A bad name raises 52;
// an option text of more than 64 bytes after COM1: or COM2: raises 64.
FileSpec parseFileName(std::string_view name);

}  // namespace swapdoc
