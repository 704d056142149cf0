// One file held for update under the lock that every run takes on a file it changes: its
// identity and state as the run last knew it, its writes in place, and the copy that may take
// its place. Knows bytes only: what they mean is the caller's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "host/host_files.h"

namespace marvolen::host {

// A descriptor opened with open_locked: let go of (release_locked) when the holder is done with
// it, its writes checked then when any were made since the last check.
class LockHold {
public:
    LockHold() = default;
    explicit LockHold(int fd) : fd_(fd) {}
    LockHold(LockHold&& other) noexcept { *this = std::move(other); }
    LockHold& operator=(LockHold&& other) noexcept;
    ~LockHold() { release(); }

    int get() const { return fd_; }
    void note_write() { unchecked_ = true; }
    // Whether the writes since the last check reached the file; the file stays held.
    bool check_writes();
    // Gives up the descriptor without letting go of it: replace_locked closes it.
    int take();
    // Lets go of the file; false when its writes failed the check.
    bool release();

private:
    int fd_ = -1;
    bool unchecked_ = false;
};

// The host's reports of writes in a file's directory, quieted while the run writes that file
// again and again; resumed when this lets go.
class QuietReports {
public:
    QuietReports() = default;
    QuietReports(QuietReports&& other) noexcept { *this = std::move(other); }
    QuietReports& operator=(QuietReports&& other) noexcept;
    ~QuietReports() { resume(); }

    void quiet(const std::string& host_path);
    bool quiet() const { return !file_.empty(); }
    void resume();

private:
    std::string file_;  // the file whose directory is quiet; empty when none is
};

class LockedFile {
public:
    enum class Open { opened, failed, busy, stopped };

    // Opens `dos_path` for update under the lock, waiting up to `seconds` for a run that holds
    // it (see open_locked, which also tells what `ahead` is for). A file this one held is let go
    // of first. failed: it could not be opened (last_open_error tells why); busy: another run
    // held the lock too long; stopped: a stop signal came while waiting.
    Open open(std::string_view dos_path, int seconds, ReadAhead* ahead = nullptr);
    bool is_open() const { return fd_.get() >= 0; }
    int descriptor() const { return fd_.get(); }
    const std::string& host_path() const { return host_path_; }

    // The state the file was opened in, taken again in, or last written to by this run.
    const std::optional<FileState>& state() const { return state_; }
    // Whether the name still stands for the file, in that state.
    bool unchanged() const;
    // Reads `ahead` and takes the state again, as open does once it has the lock, for the next
    // use of the file. False when the name no longer stands for the file or it cannot be looked
    // at: the file is let go of then.
    bool take_state_again(ReadAhead* ahead);
    // The state as the file now stands, after a change of its own (a truncation); false, and
    // no state, when it cannot be taken.
    bool take_state_from_file();

    long read_at(std::int64_t offset, char* into, std::size_t size) const;
    // Writes `bytes` at `offset` and takes the state the file is in after it. The reports of
    // the file's own writes are quieted from the second write on: a file written again while it
    // stays held is counted in one download after the other, its state checked before each.
    bool write_at(std::int64_t offset, std::string_view bytes);
    bool truncate(std::int64_t size);
    // Whether the writes so far reached the file as far as its close would tell; it stays held.
    bool check_writes() { return fd_.check_writes(); }

    // Puts the finished copy in the file's place, the lock held to the end of that; the file is
    // let go of.
    bool replace(const std::string& copy_host_path);
    // Lets go of the file, its writes checked; false when there was none, or the check failed.
    bool close();

private:
    QuietReports quiet_;  // resumed after the file is let go of
    LockHold fd_;
    std::string host_path_;
    std::optional<FileState> state_;
    int writes_ = 0;  // since the file was opened
};

}  // namespace marvolen::host
