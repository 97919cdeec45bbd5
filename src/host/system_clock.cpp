#include "host/system_clock.h"

#include <chrono>
#include <thread>

namespace swapdoc::host {

Microseconds SystemClock::now() {
  return std::chrono::duration_cast<Microseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

void SystemClock::sleepUntil(Microseconds moment) {
  constexpr Microseconds SLICE{10000};
  events_.aboutToWait();
  for (Microseconds left = moment - now(); left.count() > 0; left = moment - now()) {
    std::this_thread::sleep_for(std::min(left, SLICE));
    events_.poll();
  }
}

}  // namespace swapdoc::host
