// Runs of the real binary that a test drives itself: several at once over one board, held at a
// pause point of the fault-seam build, stopped with a signal, or writing into a pipe or device
// of the test's choosing. Standard output and standard error go to files of the run's own (so
// that runs waiting for each other can never stall on a full pipe) unless the test gives a
// descriptor. In Wine mode the Windows build runs through the loader.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

#include "scratch_dir.h"

namespace e2e {

struct Launch {
    std::filesystem::path dir;  // the run's current directory
    std::vector<std::string> args;
    // Besides PATH, LC_ALL and the sanitizers' options.
    std::map<std::string, std::string> env;
    bool faulty = false;  // the build with the fault seam open
    // Where standard output goes: a file of the run's own when -1, otherwise this descriptor
    // (the process gets its own copy; the caller keeps and closes its own).
    int stdout_fd = -1;
    // Run under another account (POSIX only, the test itself being root): -1 for the test's own.
    int uid = -1;
    // A file-size limit (RLIMIT_FSIZE, bytes) for the run, as a shell's ulimit -f sets it; -1
    // for none.
    long file_size_limit = -1;
    // Signals the run starts with blocked, as a parent that blocked them passes them on (POSIX
    // only).
    std::vector<int> blocked_signals{};
};

struct Finished {
    int exit_code = -1;  // 128 + the signal's number when a signal ended it
    std::string out;
    std::string err;
};

class Process {
public:
    // Starts the run at once; throws when it cannot be started.
    explicit Process(const Launch& launch);
    // A run still going is killed and reaped.
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    // Whether it has not ended yet (it is reaped once it has).
    bool running();
    void send(int signal_number);
    // What it has written to its standard output file so far.
    std::string out_so_far() const;
    // Waits for the end and reads what it wrote.
    Finished finish();

private:
    void reap(bool wait);

    ScratchDir outputs_;
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
};

// The fault-seam build's pause, its directory below the run's (a relative name, which both
// hosts read alike): the run makes "paused" there when it comes to the point, and goes on once
// "go" is there.
class Pause {
public:
    // `point` as MARVOLEN_PAUSE takes it: "replace:1", "write_back:3".
    Pause(const std::filesystem::path& run_dir, std::string point, std::string name = "pause");
    void add_to(Launch& launch) const;
    // Waits (bounded) until the run has come to the point.
    bool reached() const;
    void release() const;

private:
    std::filesystem::path dir_;
    std::string point_;
    std::string name_;
};

// Waits, for at most `seconds`, until `done()` holds; tells whether it did. For the moments a
// run reaches (a pause, a lock wait), never for how long something takes.
bool wait_until(const std::function<bool()>& done, int seconds = 30);

// Whether the run holds the file open (its descriptors, as /proc shows them; Linux only).
bool holds_open(pid_t pid, const std::filesystem::path& file);

}  // namespace e2e
