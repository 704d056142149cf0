/*
 * Answers every fault question with no fault and no pause.
 */
#include "host/faults.h"

namespace marvolen {

bool fault_hits(FaultKind) { return false; }

bool fault_pause(PausePoint) { return false; }

int lock_wait_seconds() { return 60; }

}  // namespace marvolen
