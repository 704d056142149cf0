// The front of the file operations, the same on every host: each asks the fault seam first,
// where the system call it stands for could fail, and a dry run goes to its private copies
// here; the bare calls of the host come from its side (host_calls.h).
#include "host/host_files.h"

#include "host/dry_run.h"
#include "host/faults.h"
#include "host/host_calls.h"

namespace marvolen::host {
namespace {

OpenError g_open_error = OpenError::none;

FileId identity_of(const FileState& state) { return {state.volume, state.file}; }

// A write to a private copy that fails is the temporary directory's failure, which the real
// run would not meet: the dry run ends there.
bool written(int fd, bool ok) {
    if (!ok && in_dry_run() && is_private_descriptor(fd)) give_up_dry_run();
    return ok;
}

// A private copy opened in place of the file it stands for; a copy that will not open is the
// temporary directory's failure.
int open_private(const std::string& private_path, OpenMode mode, bool fresh, std::int64_t* size) {
    const int fd = bare::open_private(private_path, mode, fresh, size);
    if (fd < 0) give_up_dry_run();
    note_private_descriptor(fd);
    return fd;
}

// A dry run opens the file on disk as the real run would (so that it fails alike), then its
// private copy instead.
int open_listed(std::string_view dos_path, OpenMode mode, std::string* host_path,
                std::int64_t* size) {
    if (!in_dry_run()) return open_on_disk(dos_path, mode, host_path, size, true);
    std::string path;
    const int real = open_on_disk(dos_path, mode, &path, size, true);
    if (host_path != nullptr) *host_path = path;
    if (real < 0) return -1;
    return private_stand_in(real, dos_path, path, mode, size);
}

// A dry run waits for a list that another run holds as the real run would, and skips it alike;
// once it has the lock, and the name still stands for the file, the private copy is made (or
// found) and opened, and the lock on the file on disk is let go at once: the dry run changes
// nothing.
int open_locked_in_dry_run(std::string_view dos_path, int seconds, std::string* host_path,
                           FileState* state, LockResult* lock, ReadAhead* ahead) {
    constexpr int kAttempts = 20;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string path;
        bare::LookHold held = nullptr;
        const int real = bare::open_to_look(dos_path, seconds, path, lock, held);
        if (real == bare::kNotNamed) continue;
        if (real < 0) return -1;
        const int fd = private_stand_in(real, dos_path, path, OpenMode::update, nullptr);
        bare::end_look(held);
        if (fd < 0) return -1;
        if (ahead != nullptr) ahead->got = read_bytes_at(fd, ahead->offset, ahead->into, ahead->size);
        auto mine = file_state(fd);
        if (!mine) {
            close_file(fd);
            g_open_error = OpenError::not_a_file;
            return -1;
        }
        *lock = LockResult::locked;
        if (host_path != nullptr) *host_path = path;
        if (state != nullptr) *state = *mine;
        return fd;
    }
    *lock = LockResult::busy;
    return -1;
}

// Repeats a write cut short until all is written or it fails.
template <typename Write>
bool write_all(int fd, const char* bytes, std::size_t size, Write write) {
    while (size > 0) {
        const long put = write(bytes, size);
        if (put < 0 && bare::worth_retrying(fd)) continue;
        if (put <= 0) return false;
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

void set_open_error(OpenError error) { g_open_error = error; }

OpenError last_open_error() { return g_open_error; }

int open_on_disk(std::string_view dos_path, OpenMode mode, std::string* host_path,
                 std::int64_t* size, bool checked) {
    g_open_error = OpenError::missing;
    if (fault_hits(FaultKind::open)) return -1;
    return bare::open_path(dos_path, mode, host_path, size, checked);
}

int open_or_create(std::string_view dos_path, std::string* host_path) {
    if (fault_hits(FaultKind::open)) return -1;
    return bare::open_or_create(dos_path, host_path);
}

int private_stand_in(int real, std::string_view dos_path, const std::string& path,
                     OpenMode mode, std::int64_t* size) {
    const std::optional<FileState> opened = file_state(real);
    if (!opened) {
        bare::close(real);
        g_open_error = OpenError::missing;
        return -1;
    }
    const FileId id = identity_of(*opened);
    std::optional<std::string> overlay = overlay_of(id);
    if (!overlay && mode == OpenMode::update) overlay = overlay_for_change(id, path, dos_path);
    if (!overlay) {
        if (mode == OpenMode::read) return real;
        bare::close(real);
        g_open_error = OpenError::missing;
        return -1;
    }
    bare::close(real);
    return open_private(*overlay, mode, false, size);
}

int open_file(std::string_view dos_path, OpenMode mode, std::string* host_path,
              std::int64_t* size) {
    return open_listed(dos_path, mode, host_path, size);
}

int create_copy(std::string_view dos_path, int list_fd, std::string* host_path) {
    g_open_error = OpenError::missing;
    if (fault_hits(FaultKind::open)) return -1;
    const std::optional<std::string> path = resolve(dos_path);
    if (!path) {
        g_open_error = OpenError::drive_unmapped;
        return -1;
    }
    if (host_path != nullptr) *host_path = *path;
    if (in_dry_run()) {
        if (!bare::could_make_copy(*path)) return -1;
        return open_private(overlay_for_new(*path), OpenMode::update, true, nullptr);
    }
    return bare::create_copy(*path, list_fd);
}

int open_locked(std::string_view dos_path, bool create, int seconds, std::string* host_path,
                FileState* state, LockResult* lock, ReadAhead* ahead) {
    *lock = LockResult::locked;
    if (!create && in_dry_run())
        return open_locked_in_dry_run(dos_path, seconds, host_path, state, lock, ahead);
    return bare::open_locked(dos_path, create, seconds, host_path, state, lock, ahead);
}

// In a dry run a file's name stands for its private copy where it has one.
std::optional<FileState> path_state(const std::string& host_path) {
    if (!in_dry_run()) return bare::state_on_disk(host_path);
    std::optional<std::string> overlay = new_overlay_of(host_path);
    if (!overlay) {
        const std::optional<FileState> on_disk = bare::state_on_disk(host_path);
        if (!on_disk) return std::nullopt;
        overlay = overlay_of(identity_of(*on_disk));
        if (!overlay) return on_disk;
    }
    return bare::state_on_disk(*overlay);
}

long read_bytes_at(int fd, std::int64_t offset, char* into, std::size_t size) {
    if (fault_hits(FaultKind::read)) return -1;
    for (;;) {
        const long got = bare::read_at(fd, offset, into, size);
        if (got < 0 && bare::worth_retrying(fd)) continue;
        return got;
    }
}

bool write_bytes(int fd, const char* bytes, std::size_t size) {
    if (fault_hits(FaultKind::write)) return false;
    return written(fd, write_all(fd, bytes, size, [fd](const char* from, std::size_t left) {
                       return bare::write_some(fd, from, left);
                   }));
}

bool write_bytes_at(int fd, std::int64_t offset, const char* bytes, std::size_t size) {
    if (fault_hits(FaultKind::write)) return false;
    return written(fd, write_all(fd, bytes, size, [fd, &offset](const char* from, std::size_t left) {
                       const long put = bare::write_some_at(fd, offset, from, left);
                       if (put > 0) offset += put;
                       return put;
                   }));
}

bool sync_file(int fd) {
    if (fault_hits(FaultKind::sync)) return false;
    return written(fd, bare::sync(fd));
}

// A host that cannot start a write-back leaves it all to the sync, which is as before.
bool start_write_back(int fd, std::int64_t offset, std::int64_t size) {
    if (!bare::kStartsWriteBack) return true;
    if (fault_hits(FaultKind::sync)) return false;
    return bare::start_write_back(fd, offset, size);
}

bool truncate_file(int fd, std::int64_t size) {
    if (fault_hits(FaultKind::write)) return false;
    return written(fd, bare::truncate(fd, size));
}

bool close_file(int fd) {
    const bool fails = fault_hits(FaultKind::close);
    const bool closed = bare::close_used(fd);
    if (!fails) written(fd, closed);
    forget_private_descriptor(fd);
    return closed && !fails;
}

void close_replaced(int fd) {
    // A dry run's descriptor may be a private copy's, closed as any.
    if (in_dry_run()) {
        close_file(fd);
        return;
    }
    (void)fault_hits(FaultKind::close);  // counted among the closes, as it always was
    bare::close_behind(fd);
}

// What a close reports (a network file system writes back there) comes as well from the close
// of a second descriptor of the file, which leaves the first one open and the lock held.
bool check_writes(int fd) {
    if (!bare::close_may_report_writes(fd)) return true;
    const int twin = bare::duplicate(fd);
    return twin >= 0 && close_file(twin);
}

bool replace(const std::string& copy_host_path, const std::string& list_host_path) {
    if (fault_hits(FaultKind::rename)) return false;
    if (in_dry_run()) {
        const std::optional<FileState> list = bare::state_on_disk(list_host_path);
        return list && overlay_replace(copy_host_path, identity_of(*list));
    }
    return bare::replace(copy_host_path, list_host_path);
}

void remove_copy(const std::string& copy_host_path) {
    if (in_dry_run()) return overlay_remove(copy_host_path);
    bare::remove(copy_host_path);
}

}  // namespace marvolen::host
