// Threads beside the run's own that take no signals (POSIX): a stop, and the change reports'
// signal, go to the run's thread as if it had no other.
#pragma once

#include <signal.h>

#include <thread>
#include <utility>

namespace marvolen::host {

// Starts `work` on a thread that blocks every signal; throws as std::thread does when no
// thread can be started.
template <class Work>
std::thread quiet_thread(Work&& work) {
    sigset_t all;
    sigset_t before;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &before);
    struct Restore {
        const sigset_t& mask;
        ~Restore() { ::pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    } restore{before};
    return std::thread(std::forward<Work>(work));
}

}  // namespace marvolen::host
