// The time of day, for the journal's stamps and the periods of marvolen-top.
#pragma once

#include <cstdint>

namespace marvolen::host {

// Now, in whole seconds since 1970-01-01T00:00:00Z.
std::int64_t utc_now();

}  // namespace marvolen::host
