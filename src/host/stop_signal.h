// SIGTERM and SIGINT do not end a run in the middle of a list: they are noted, the download or
// list in hand is finished, what was printed is flushed, and the run ends with 128 + the
// signal's number.
#pragma once

namespace marvolen::host {

// Notes the two signals from now on instead of dying of them.
void watch_stop_signals();

// The signal that asked the run to stop, or 0.
int stop_signal();

}  // namespace marvolen::host
