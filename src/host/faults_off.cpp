#include "host/faults.h"

namespace marvolen {

bool fault_hits(FaultKind) { return false; }

void fault_pause(PausePoint) {}

}  // namespace marvolen
