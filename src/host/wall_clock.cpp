/*
 * Gives the time in whole seconds, a fixed clock going before the system's.
 */
#include "host/wall_clock.h"

#include <ctime>

#include "host/faults.h"

namespace marvolen::host {

std::int64_t utc_now() {
    if (auto fixed = fixed_clock_seconds()) return *fixed;
    return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace marvolen::host
