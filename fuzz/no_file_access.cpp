// The fault seam of the scanner target. Its pieces may name any path at all; every read and
// every write fails here, so that even a path that led to a real file list could neither find
// an entry in it nor change it. In the empty scratch directory the opens fail first anyway.
#include "host/faults.h"

namespace marvolen {

bool fault_hits(FaultKind kind) {
    switch (kind) {
    case FaultKind::read:
    case FaultKind::write:
    case FaultKind::flush:
    case FaultKind::sync:
    case FaultKind::rename:
        return true;
    default:
        return false;
    }
}

bool fault_pause(PausePoint) { return false; }

int lock_wait_seconds() { return 60; }

std::optional<std::int64_t> fixed_clock_seconds() { return std::nullopt; }

}  // namespace marvolen
