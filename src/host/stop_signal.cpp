#include "host/stop_signal.h"

#include <csignal>

namespace marvolen::host {
namespace {

volatile std::sig_atomic_t g_stop_signal = 0;

extern "C" void note_stop_signal(int signal_number) { g_stop_signal = signal_number; }

}  // namespace

void watch_stop_signals() {
    std::signal(SIGTERM, note_stop_signal);
    std::signal(SIGINT, note_stop_signal);
#ifdef SIGXFSZ
    // A file-size limit fails the write that reaches it, which is checked and reported, instead
    // of ending the run in the middle of a file.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

int stop_signal() { return g_stop_signal; }

}  // namespace marvolen::host
