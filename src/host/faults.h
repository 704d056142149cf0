// A seam for tests: every file operation asks here whether it is to fail. The product links
// faults_off.cpp, where nothing ever fails; the test build links faults_env.cpp, which makes
// the N-th call of one kind fail as the environment asks.
#pragma once

namespace marvolen {

enum class FaultKind { open, read, write, flush, sync, close, tell, seek, rename, alloc };

// True when this call is the one that must fail.
bool fault_hits(FaultKind kind);

}  // namespace marvolen
