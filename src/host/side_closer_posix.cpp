#include "host/side_closer.h"

#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "host/quiet_thread.h"

namespace marvolen::host {
namespace {

// One thread for the whole run, started at the first close it is handed: a thread started for
// each list would cost a good part of what it saves.
class SideCloser {
public:
    // Ends once the close under way is done, so that the run ends only once every file it let
    // go of is closed.
    ~SideCloser() {
        if (!closer_.joinable()) return;
        {
            std::unique_lock<std::mutex> held(lock_);
            ending_ = true;
        }
        changed_.notify_all();
        closer_.join();
    }

    void close(int fd) {
        std::unique_lock<std::mutex> held(lock_);
        if (!closer_.joinable()) {
            try {
                closer_ = quiet_thread([this] { serve(); });
            } catch (const std::system_error&) {
                ::close(fd);
                return;
            }
        }
        changed_.wait(held, [this] { return handed_ < 0; });
        handed_ = fd;
        changed_.notify_all();
    }

private:
    void serve() {
        std::unique_lock<std::mutex> held(lock_);
        for (;;) {
            changed_.wait(held, [this] { return handed_ >= 0 || ending_; });
            if (handed_ < 0) return;
            const int fd = handed_;
            held.unlock();
            // The file was only read: its close has nothing to report.
            ::close(fd);
            held.lock();
            handed_ = -1;
            changed_.notify_all();
        }
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::thread closer_;
    int handed_ = -1;  // the descriptor being closed, or -1
    bool ending_ = false;
};

}  // namespace

void close_beside_run(int fd) {
    static SideCloser closer;
    closer.close(fd);
}

}  // namespace marvolen::host
