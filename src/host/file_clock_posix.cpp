/*
 * Reads the realtime clock as one nanosecond count.
 */
#include "host/file_clock.h"

#include <time.h>

namespace marvolen::host {

std::int64_t file_clock_now() {
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Widened before multiplying, so a 32-bit time_t cannot overflow.
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace marvolen::host
