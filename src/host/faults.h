// A seam for tests: every file operation asks here whether it is to fail. The product links
// faults_off.cpp, where nothing ever fails; the test build links faults_env.cpp, which makes
// the N-th call of one kind fail as the environment asks.
#pragma once

#include <cstdint>
#include <optional>

namespace marvolen {

enum class FaultKind { open, read, write, flush, sync, close, rename, alloc };

// True when this call is the one that must fail.
bool fault_hits(FaultKind kind);

// Places where a test may hold the run, to change a list behind its back: between the copy
// written whole and its rename over the list, and before a counter is written back.
enum class PausePoint { before_replace, before_write_back };

// Holds the run here when the test asked for it, and then returns true; returns false at once
// otherwise.
bool fault_pause(PausePoint point);

// How long a run waits for a list that another run holds: a minute, or less when a test asks.
int lock_wait_seconds();

// The time the run is to take for now, in seconds since 1970 UTC, when a test fixes it; the
// host's clock otherwise.
std::optional<std::int64_t> fixed_clock_seconds();

}  // namespace marvolen
