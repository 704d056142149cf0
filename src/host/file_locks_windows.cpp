// The lock every run takes on a file it changes, on Windows. It is a named mutex of the session,
// named by the file's identity (volume and file number), not a lock in the file: a run that
// waits for it need not keep the file open, which on Windows would bar the run that holds it
// from putting its copy in the file's place. The mutex of a descriptor is released when the
// descriptor is closed. A file let go of is closed: kept open, it would keep other runs from
// renaming over it.
#include "host/host_calls.h"

#include <cwchar>
#include <io.h>
#include <map>
#include <optional>

#include "host/host_files.h"
#include "host/stop_signal.h"
#include "host/wide_path.h"

namespace marvolen::host {
namespace {

std::map<int, HANDLE>& mutex_of_descriptor() {
    static std::map<int, HANDLE> mutexes;
    return mutexes;
}

HANDLE mutex_for(const FileState& state) {
    wchar_t name[80];
    std::swprintf(name, sizeof name / sizeof name[0], L"Local\\marvolen-%016llx-%016llx",
                  static_cast<unsigned long long>(state.volume),
                  static_cast<unsigned long long>(state.file));
    return ::CreateMutexW(nullptr, FALSE, name);
}

bool owned(DWORD waited) { return waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED; }

void let_go(HANDLE mutex) {
    ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
}

// Waits for the mutex in short steps, so that a stop signal ends the wait.
LockResult wait_for(HANDLE mutex, int seconds) {
    for (long waited_ms = 0;; waited_ms += 20) {
        if (owned(::WaitForSingleObject(mutex, 20))) return LockResult::locked;
        if (stop_signal() != 0) return LockResult::stopped;
        if (waited_ms >= seconds * 1000L) return LockResult::busy;
    }
}

void release_lock_of(int fd) {
    auto found = mutex_of_descriptor().find(fd);
    if (found == mutex_of_descriptor().end()) return;
    let_go(found->second);
    mutex_of_descriptor().erase(found);
}

// Opens the file with `open_it` and takes its mutex. When another run has it, waits up to
// `seconds` with the file closed, then opens it again. Gives the descriptor, with `mutex` held
// and `opened` the state of the first open; -1 when the file cannot be opened or locked
// (`lock` tells which).
template <class Open>
int open_under_mutex(Open&& open_it, int seconds, LockResult* lock, HANDLE& mutex,
                     std::optional<FileState>& opened) {
    int fd = open_it();
    if (fd < 0) return -1;
    opened = file_state(fd);
    mutex = opened ? mutex_for(*opened) : nullptr;
    if (mutex == nullptr) {
        ::_close(fd);
        return -1;
    }
    if (owned(::WaitForSingleObject(mutex, 0))) return fd;
    ::_close(fd);
    *lock = wait_for(mutex, seconds);
    if (*lock != LockResult::locked) {
        ::CloseHandle(mutex);
        return -1;
    }
    fd = open_it();
    if (fd < 0) {
        let_go(mutex);
        return -1;
    }
    return fd;
}

}  // namespace

// The dry run holds the mutex until its private copy is open, and lets it go then.
int bare::open_to_look(std::string_view dos_path, int seconds, std::string& path,
                       LockResult* lock, LookHold& held) {
    HANDLE mutex = nullptr;
    std::optional<FileState> opened;
    const int real = open_under_mutex(
        [&] { return open_on_disk(dos_path, OpenMode::update, &path, nullptr, true); }, seconds,
        lock, mutex, opened);
    if (real < 0) return -1;
    auto mine = file_state(real);
    auto named = state_on_disk(path);
    if (!mine || !named || !mine->same_file(*opened) || !mine->same_file(*named)) {
        let_go(mutex);
        ::_close(real);
        return kNotNamed;
    }
    held = mutex;
    return real;
}

void bare::end_look(LookHold held) { let_go(static_cast<HANDLE>(held)); }

int bare::open_locked(std::string_view dos_path, bool create, int seconds, std::string* host_path,
                      FileState* state, LockResult* lock, ReadAhead* ahead) {
    constexpr int kAttempts = 20;
    std::string path;
    auto open_it = [&] {
        return create ? open_or_create(dos_path, &path)
                      : open_on_disk(dos_path, OpenMode::update, &path, nullptr, true);
    };
    *lock = LockResult::locked;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        HANDLE mutex = nullptr;
        std::optional<FileState> opened;
        const int fd = open_under_mutex(open_it, seconds, lock, mutex, opened);
        if (fd < 0) return -1;
        if (ahead != nullptr) ahead->got = read_bytes_at(fd, ahead->offset, ahead->into, ahead->size);
        auto mine = file_state(fd);
        auto named = path_state(path);
        if (mine && named && mine->same_file(*opened) && mine->same_file(*named)) {
            mutex_of_descriptor()[fd] = mutex;
            *lock = LockResult::locked;
            if (host_path != nullptr) *host_path = path;
            if (state != nullptr) *state = *mine;
            return fd;
        }
        let_go(mutex);
        ::_close(fd);
    }
    *lock = LockResult::busy;
    return -1;
}

bool lock_new_file(int fd) {
    auto state = file_state(fd);
    HANDLE mutex = state ? mutex_for(*state) : nullptr;
    if (mutex == nullptr) return false;
    if (!owned(::WaitForSingleObject(mutex, 0))) {
        ::CloseHandle(mutex);
        return false;
    }
    mutex_of_descriptor()[fd] = mutex;
    return true;
}

bool bare::close_used(int fd) {
    const bool closed = ::_close(fd) == 0;
    release_lock_of(fd);
    return closed;
}

bool release_locked(int fd, bool) { return close_file(fd); }

std::optional<FileState> locked_state(int fd, const std::string& host_path, ReadAhead* ahead) {
    if (ahead != nullptr) ahead->got = read_bytes_at(fd, ahead->offset, ahead->into, ahead->size);
    auto mine = file_state(fd);
    if (!mine) return std::nullopt;
    auto named = path_state(host_path);
    if (!named || !mine->same_file(*named)) return std::nullopt;
    return mine;
}

std::optional<FileState> state_after_own_write(int fd, const FileState&) { return file_state(fd); }

bool path_in_state(const std::string& host_path, const FileState& state) {
    return path_state(host_path) == state;
}

// A replaced list is closed where it is replaced (replace_locked), before the move.
void bare::close_behind(int fd) { close_used(fd); }

// Windows will not put a file in the place of one that is open: the list is closed first, its
// lock held until the move is done. A program that has the list open for a moment (a run
// that looks at it before it waits) makes the move fail; it is tried again for a while.
bool replace_locked(const std::string& copy_host_path, const std::string& list_host_path,
                    int list_fd) {
    HANDLE mutex = nullptr;
    auto found = mutex_of_descriptor().find(list_fd);
    if (found != mutex_of_descriptor().end()) {
        mutex = found->second;
        mutex_of_descriptor().erase(found);
    }
    // The list was only read: a failed close of it loses nothing.
    close_file(list_fd);
    bool replaced = replace(copy_host_path, list_host_path);
    for (int tries = 0; !replaced && tries < 200; ++tries) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) break;
        ::Sleep(5);
        replaced = replace(copy_host_path, list_host_path);
    }
    if (mutex != nullptr) let_go(mutex);
    return replaced;
}

}  // namespace marvolen::host
