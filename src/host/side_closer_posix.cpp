#include "host/side_closer.h"

#include <unistd.h>

#include <system_error>
#include <thread>

#include "host/quiet_thread.h"

namespace marvolen::host {
namespace {

// Joined at exit, so that the run ends only once every file it let go of is closed.
struct SideCloser {
    std::thread closing;

    ~SideCloser() { wait(); }
    void wait() {
        if (closing.joinable()) closing.join();
    }
};

SideCloser& side_closer() {
    static SideCloser closer;
    return closer;
}

}  // namespace

void close_beside_run(int fd) {
    SideCloser& closer = side_closer();
    closer.wait();
    try {
        // The file was only read: its close has nothing to report.
        closer.closing = quiet_thread([fd] { ::close(fd); });
    } catch (const std::system_error&) {
        ::close(fd);
    }
}

}  // namespace marvolen::host
