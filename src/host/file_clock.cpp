#include "host/file_clock.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <time.h>
#endif

namespace marvolen::host {

std::int64_t file_clock_now() {
#if defined(_WIN32)
    FILETIME now;
    ::GetSystemTimePreciseAsFileTime(&now);
    const std::int64_t ticks =
        (static_cast<std::int64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return ticks * 100;
#else
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
#endif
}

// A tick of the stamping clock is 1 to 16 ms on the hosts the program runs on; a time without
// a fraction of a second comes from a file system that keeps whole seconds (FAT: two).
bool changed_too_recently(std::int64_t changed_ns, std::int64_t now) {
    constexpr std::int64_t kFineMargin = 50'000'000;
    constexpr std::int64_t kCoarseMargin = 3'000'000'000;
    const std::int64_t margin = changed_ns % 1'000'000'000 == 0 ? kCoarseMargin : kFineMargin;
    return changed_ns > now - margin;
}

}  // namespace marvolen::host
