/*
 * One file is held under the runs' lock while the run's picture of its state is kept in step with
 * its own writes. Opening fills in the descriptor, path and state; a write marks itself unchecked
 * and renews the state, which a later look is compared with. Both close and replace give up the
 * descriptor before write reports resume. Moving a helper empties its source, so a descriptor or a
 * quieting is ended once.
 */
#include "host/locked_file.h"

#include <utility>

#include "host/change_reports.h"

namespace marvolen::host {

LockHold& LockHold::operator=(LockHold&& other) noexcept {
    if (this == &other) return *this;
    release();
    fd_ = std::exchange(other.fd_, -1);
    unchecked_ = std::exchange(other.unchecked_, false);
    return *this;
}

bool LockHold::check_writes() {
    // The mark is cleared before the check, so a failure is told once: another call without a new
    // write returns true.
    if (fd_ < 0) return false;
    if (!unchecked_) return true;
    unchecked_ = false;
    return host::check_writes(fd_);
}

int LockHold::take() {
    unchecked_ = false;
    return std::exchange(fd_, -1);
}

bool LockHold::release() {
    if (fd_ < 0) return false;
    const bool ok = release_locked(std::exchange(fd_, -1), unchecked_);
    unchecked_ = false;
    return ok;
}

QuietReports& QuietReports::operator=(QuietReports&& other) noexcept {
    if (this == &other) return *this;
    resume();
    file_ = std::exchange(other.file_, std::string());
    return *this;
}

void QuietReports::quiet(const std::string& host_path) {
    // A second call while quiet does nothing, which keeps one resume enough for one quieting.
    if (quiet()) return;
    quiet_write_reports(host_path);
    file_ = host_path;
}

void QuietReports::resume() {
    if (!quiet()) return;
    resume_write_reports(file_);
    file_.clear();
}

LockedFile::Open LockedFile::open(std::string_view dos_path, int seconds, ReadAhead* ahead) {
    close();
    state_.reset();
    writes_ = 0;
    host_path_.clear();
    LockResult lock = LockResult::locked;
    FileState state;
    const int fd = open_locked(dos_path, false, seconds, &host_path_, &state, &lock, ahead);
    if (fd < 0) {
        // `lock` starts as locked, so an open that failed before reaching the lock comes out as
        // failed, not busy.
        if (lock == LockResult::busy) return Open::busy;
        return lock == LockResult::stopped ? Open::stopped : Open::failed;
    }
    fd_ = LockHold(fd);
    state_ = state;
    return Open::opened;
}

bool LockedFile::unchanged() const {
    return is_open() && state_ && locked_state(fd_.get(), host_path_, nullptr) == state_;
}

bool LockedFile::take_state_again(ReadAhead* ahead) {
    if (!is_open()) return false;
    state_ = locked_state(fd_.get(), host_path_, ahead);
    if (!state_) close();
    return state_.has_value();
}

bool LockedFile::take_state_from_file() {
    state_ = is_open() ? file_state(fd_.get()) : std::nullopt;
    return state_.has_value();
}

long LockedFile::read_at(std::int64_t offset, char* into, std::size_t size) const {
    if (!is_open()) return -1;
    return read_bytes_at(fd_.get(), offset, into, size);
}

bool LockedFile::write_at(std::int64_t offset, std::string_view bytes) {
    if (!is_open()) return false;
    // Noted before writing, so that a write that fails partway is still checked on release.
    fd_.note_write();
    if (++writes_ == 2) quiet_.quiet(host_path_);
    if (!write_bytes_at(fd_.get(), offset, bytes.data(), bytes.size())) return false;
    const std::int64_t written_to = offset + static_cast<std::int64_t>(bytes.size());
    // With a size of 100, 10 bytes at 90 end at 100 and keep the size, so the known state may
    // stand; at 95 they end at 105, and the state is taken afresh.
    state_ = state_ && written_to <= state_->size ? state_after_own_write(fd_.get(), *state_)
                                                  : file_state(fd_.get());
    return true;
}

bool LockedFile::truncate(std::int64_t size) {
    // `state_` keeps the old size until take_state_from_file is called.
    return is_open() && truncate_file(fd_.get(), size);
}

bool LockedFile::replace(const std::string& copy_host_path) {
    if (!is_open()) return false;
    // replace_locked closes the descriptor even when the replacement fails, so the file is no
    // longer held either way.
    const bool replaced = replace_locked(copy_host_path, host_path_, fd_.take());
    quiet_.resume();
    return replaced;
}

bool LockedFile::close() {
    if (!is_open()) return false;
    const bool ok = fd_.release();
    quiet_.resume();
    return ok;
}

}  // namespace marvolen::host
