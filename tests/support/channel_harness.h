#pragma once

#include <functional>
#include <string>

#include "host/linux_disk.h"
#include "services/errors/run_error.h"
#include "services/files/channel_table.h"
#include "support/console_harness.h"
#include "support/faulty_disk.h"

namespace swapdoc::testing {

// Channels on a temporary directory as drive C:, with a console for the
// devices, and a disk that can be told to fail.
struct ChannelHarness : ConsoleHarness {
  explicit ChannelHarness(std::size_t storeCapacity = TextStore::FULL_CAPACITY)
      : store(storeCapacity), disk(drive.path().string(), nullptr), faults(disk) {}

  TextStore store;
  TemporaryDirectory drive;
  host::LinuxDisk disk;
  FaultyDisk faults;
  ChannelTable channels{store, faults, console};
};

// The error number a step raises, or 0.
inline int errorOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const RunError& error) {
    return error.number();
  }
  return 0;
}

}  // namespace swapdoc::testing
