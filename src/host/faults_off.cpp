/*
 * Constant answers that inject no fault, hold no run and fix no clock.
 */
#include "host/faults.h"

namespace marvolen {

bool fault_hits(FaultKind) { return false; }

bool fault_pause(PausePoint) { return false; }

int lock_wait_seconds() { return 60; }

std::optional<std::int64_t> fixed_clock_seconds() { return std::nullopt; }

}  // namespace marvolen
