#pragma once

namespace swapdoc::host {

// The processors this process may run on (its affinity mask, as taskset or
// a container's cpuset leave it), at least 1.
unsigned usableProcessors();

}  // namespace swapdoc::host
