/*
 * Reads the precise system time through a FILETIME.
 */
#include "host/file_clock.h"

#include <windows.h>

namespace marvolen::host {

std::int64_t file_clock_now() {
    FILETIME now;
    ::GetSystemTimePreciseAsFileTime(&now);
    // Widened before the shift: moving a 32-bit DWORD by 32 is undefined.
    const std::int64_t ticks =
        (static_cast<std::int64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return ticks * 100;
}

}  // namespace marvolen::host
