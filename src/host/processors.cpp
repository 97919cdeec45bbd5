#include "host/processors.h"

#include <algorithm>
#include <cerrno>
#include <thread>

#include <sched.h>

namespace swapdoc::host {

unsigned usableProcessors() {
  // The mask grows until it holds every processor the kernel knows of.
  for (int count = 1024; count <= (1 << 20); count *= 2) {
    cpu_set_t* set = CPU_ALLOC(count);
    if (set == nullptr) break;
    const std::size_t size = CPU_ALLOC_SIZE(count);
    const int result = ::sched_getaffinity(0, size, set);
    const int usable = result == 0 ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (result == 0) return usable > 0 ? static_cast<unsigned>(usable) : 1;
    if (errno != EINVAL) break;
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace swapdoc::host
