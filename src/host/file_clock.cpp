#include "host/file_clock.h"

namespace marvolen::host {

// A tick of the stamping clock is 1 to 16 ms on the hosts the program runs on; a time without
// a fraction of a second comes from a file system that keeps whole seconds (FAT: two).
bool changed_too_recently(std::int64_t changed_ns, std::int64_t now) {
    constexpr std::int64_t kFineMargin = 50'000'000;
    constexpr std::int64_t kCoarseMargin = 3'000'000'000;
    const std::int64_t margin = changed_ns % 1'000'000'000 == 0 ? kCoarseMargin : kFineMargin;
    return changed_ns > now - margin;
}

}  // namespace marvolen::host
