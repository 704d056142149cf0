// The clock that file change times are stamped with, to tell a change time that says for sure
// what a file holds from one that a next change might leave as it is.
#pragma once

#include <cstdint>

namespace marvolen::host {

// Now, in the units and from the epoch of FileState::changed_ns.
std::int64_t file_clock_now();

// Whether a file whose change time is `changed_ns` may, as seen at `now`, still be changed
// without that time moving: the host stamps changes with a clock that only ticks every few
// milliseconds (some file systems keep whole seconds or two), so a change made within the same
// tick leaves the time as it was.
bool changed_too_recently(std::int64_t changed_ns, std::int64_t now);

}  // namespace marvolen::host
