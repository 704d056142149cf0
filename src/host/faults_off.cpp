#include "host/faults.h"

namespace marvolen {

bool fault_hits(FaultKind) { return false; }

void fault_pause(PausePoint) {}

int lock_wait_seconds() { return 60; }

}  // namespace marvolen
