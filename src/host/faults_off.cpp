#include "host/faults.h"

namespace marvolen {

bool fault_hits(FaultKind) { return false; }

}  // namespace marvolen
