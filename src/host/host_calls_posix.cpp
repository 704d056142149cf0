// The bare calls of a POSIX host (host_calls.h): the file operations, nothing asked of the fault
// seam and no dry run routed, and the operations of host_files.h that are no more than a call.
#include "host/host_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>

#include "host/file_state_posix.h"
#include "host/host_calls_posix.h"
#include "host/host_files.h"
#include "host/stop_signal.h"

namespace marvolen::host {
namespace {

OpenError error_of(int error) {
    if (error == EACCES || error == EPERM || error == EROFS) return OpenError::denied;
    if (error == EISDIR || error == ENXIO || error == ELOOP) return OpenError::not_a_file;
    if (error == ENAMETOOLONG) return OpenError::too_long;
    return OpenError::missing;
}

// Only regular files are files: a directory, device or FIFO is closed again and fails as a
// missing file does. The descriptor is opened non-blocking so that a FIFO cannot hang the
// open. The flag means nothing to a regular file, so it is left as it is (one system call less
// for every list a night's run opens); should a host ever refuse a read or write for it, the
// descriptor is made blocking then and the call repeated (worth_retrying).
int keep_if_regular(int fd, std::int64_t* size) {
    if (fd < 0) {
        set_open_error(error_of(errno));
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        set_open_error(OpenError::not_a_file);
        return -1;
    }
    set_open_error(OpenError::none);
    if (size != nullptr) *size = static_cast<std::int64_t>(st.st_size);
    return fd;
}

int flags_for(OpenMode mode) {
    return (mode == OpenMode::read ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_CLOEXEC;
}

// Reading a list need not mark it as read. Its access time would otherwise be written back to
// disk at every download counted in it, since each counter written makes the list newer than
// the time it was last read. Only the owner of a file (or a privileged caller) may ask for
// this; once refused, the flag is not asked for again.
int open_existing(const char* path, int flags) {
#if defined(O_NOATIME)
    static bool no_atime_refused = false;
    if (!no_atime_refused) {
        int fd = ::open(path, flags | O_NOATIME);
        if (fd >= 0 || errno != EPERM) return fd;
        no_atime_refused = true;
    }
#endif
    return ::open(path, flags);
}

// A rename is durable only once its directory is on disk; a file system that cannot sync a
// directory still has the rename, so a failure here is not a failure of the replacement.
void sync_directory(const std::string& path) {
    int fd = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

// A path that opens as written is the one the lookup of resolve would find: each of its parts
// exists as written. Only the others are looked up part by part.
int bare::open_path(std::string_view dos_path, OpenMode mode, std::string* host_path,
                    std::int64_t* size, bool checked) {
    const int flags = flags_for(mode);
    auto mapped = posix::map_drive(dos_path);
    if (!mapped) {
        set_open_error(OpenError::drive_unmapped);
        return -1;
    }
    std::string exact = mapped->first + mapped->second;
    auto kept = [&](int fd) {
        if (checked || fd < 0) return keep_if_regular(fd, size);
        set_open_error(OpenError::none);
        return fd;
    };
    int fd = open_existing(exact.c_str(), flags);
    if (fd >= 0) {
        if (host_path != nullptr) *host_path = std::move(exact);
        return kept(fd);
    }
    auto path = resolve(dos_path);
    if (!path) return -1;
    if (host_path != nullptr) *host_path = *path;
    return kept(open_existing(path->c_str(), flags));
}

int bare::open_or_create(std::string_view dos_path, std::string* host_path) {
    auto path = resolve(dos_path);
    if (!path) return -1;
    if (host_path != nullptr) *host_path = *path;
    const int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    return keep_if_regular(::open(path->c_str(), flags, 0666), nullptr);
}

int bare::open_private(const std::string& private_path, OpenMode mode, bool fresh,
                       std::int64_t* size) {
    const int flags = fresh ? O_WRONLY | O_TRUNC | O_CLOEXEC : flags_for(mode);
    return keep_if_regular(::open(private_path.c_str(), flags), size);
}

// The real run removes whatever stands there and makes a file of its own, which a directory in
// that place, or a directory that takes no new names (its bits, a read-only mount, an immutable
// flag), does not let it.
bool bare::could_make_copy(const std::string& path) {
    const std::string directory = directory_of(path);
    if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        set_open_error(error_of(errno));
        return false;
    }
    struct stat there;
    if (::lstat(path.c_str(), &there) != 0) return true;
    if (S_ISDIR(there.st_mode)) {
        set_open_error(OpenError::missing);
        return false;
    }
    // In a directory with the sticky bit only the owner of a name (or of the directory)
    // removes it.
    struct stat dir;
    const uid_t me = ::geteuid();
    if (me != 0 && ::stat(directory.c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) != 0 &&
        there.st_uid != me && dir.st_uid != me) {
        set_open_error(OpenError::missing);
        return false;
    }
    return true;
}

int bare::create_copy(const std::string& path, int list_fd) {
    struct stat list;
    if (::fstat(list_fd, &list) != 0) return -1;
    // Only a file of its own: nothing that stood here is followed or written through.
    ::unlink(path.c_str());
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(path.c_str(), flags, list.st_mode & 0777);
    fd = keep_if_regular(fd, nullptr);
    if (fd < 0) return -1;
    if (!posix::carry_attributes(list_fd, fd, list)) {
        ::close(fd);
        ::unlink(path.c_str());
        return -1;
    }
    return fd;
}

std::optional<FileState> bare::state_on_disk(const std::string& host_path) {
    struct stat st;
    if (::stat(host_path.c_str(), &st) != 0) return std::nullopt;
    return state_of(st);
}

std::optional<FileState> file_state(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return state_of(st);
}

long bare::read_at(int fd, std::int64_t offset, char* into, std::size_t size) {
    return static_cast<long>(::pread(fd, into, size, static_cast<off_t>(offset)));
}

long bare::write_some(int fd, const char* bytes, std::size_t size) {
    return static_cast<long>(::write(fd, bytes, size));
}

long bare::write_some_at(int fd, std::int64_t offset, const char* bytes, std::size_t size) {
    return static_cast<long>(::pwrite(fd, bytes, size, static_cast<off_t>(offset)));
}

bool bare::worth_retrying(int fd) {
    if (errno == EINTR) return true;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_NONBLOCK) != 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

bool bare::sync(int fd) { return ::fsync(fd) == 0; }

// Linux alone can be told to start the write-back of a range.
#if defined(SYNC_FILE_RANGE_WRITE)
const bool bare::kStartsWriteBack = true;

// A file system that cannot do it leaves it all to the sync.
bool bare::start_write_back(int fd, std::int64_t offset, std::int64_t size) {
    if (::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(size),
                          SYNC_FILE_RANGE_WRITE) != 0)
        return errno == ENOSYS || errno == EINVAL || errno == ESPIPE || errno == EOPNOTSUPP;
    return true;
}
#else
const bool bare::kStartsWriteBack = false;

bool bare::start_write_back(int, std::int64_t, std::int64_t) { return true; }
#endif

bool bare::truncate(int fd, std::int64_t size) {
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0;
}

int bare::duplicate(int fd) { return ::dup(fd); }

bool bare::close(int fd) { return ::close(fd) == 0; }

bool bare::replace(const std::string& copy_host_path, const std::string& list_host_path) {
    std::string target = list_host_path;
    struct stat st;
    if (::lstat(list_host_path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char real[PATH_MAX];
        if (::realpath(list_host_path.c_str(), real) == nullptr) return false;
        target = real;
    }
    if (::rename(copy_host_path.c_str(), target.c_str()) != 0) return false;
    sync_directory(target);
    return true;
}

void bare::remove(const std::string& host_path) { ::unlink(host_path.c_str()); }

LockResult posix::lock_file(int fd, int seconds, int kind) {
    long waited_ms = 0;
    long pause_ms = 1;
    for (;;) {
        if (::flock(fd, kind | LOCK_NB) == 0) return LockResult::locked;
        if (errno != EWOULDBLOCK && errno != EINTR) return LockResult::busy;
        if (stop_signal() != 0) return LockResult::stopped;
        if (waited_ms >= seconds * 1000L) return LockResult::busy;
        // A signal that ends the pause early (the change reports' own) does not end the wait:
        // the pause goes on for the rest of its time, unless the signal was a stop.
        struct timespec pause{0, pause_ms * 1000000L};
        while (::nanosleep(&pause, &pause) != 0 && errno == EINTR && stop_signal() == 0) {
        }
        waited_ms += pause_ms;
        pause_ms = std::min(pause_ms * 2, 16L);
    }
}

bool lock_new_file(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

// A dry run looks under a shared lock: it changes nothing, so it need not keep out other
// readers. The lock goes with the descriptor on disk, once the private copy is open.
int bare::open_to_look(std::string_view dos_path, int seconds, std::string& path,
                       LockResult* lock, LookHold&) {
    const int real = open_on_disk(dos_path, OpenMode::update, &path, nullptr, true);
    if (real < 0) return -1;
    *lock = posix::lock_file(real, seconds, LOCK_SH);
    if (*lock != LockResult::locked) {
        ::close(real);
        return -1;
    }
    struct stat opened, named;
    if (::fstat(real, &opened) != 0 || ::stat(path.c_str(), &named) != 0 ||
        opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
        ::close(real);
        return kNotNamed;
    }
    return real;
}

void bare::end_look(LookHold) {}

std::optional<std::string> find_same_file(const std::string& directory, std::uint64_t volume,
                                          std::uint64_t file) {
    DIR* listing = ::opendir(directory.empty() ? "." : directory.c_str());
    if (listing == nullptr) return std::nullopt;
    std::optional<std::string> found;
    while (const dirent* entry = ::readdir(listing)) {
        if (static_cast<std::uint64_t>(entry->d_ino) != file) continue;
        struct stat st;
        if (::fstatat(::dirfd(listing), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_dev) != volume ||
            static_cast<std::uint64_t>(st.st_ino) != file)
            continue;
        if (!found || entry->d_name < *found) found = entry->d_name;
    }
    ::closedir(listing);
    return found;
}

bool could_write(const std::string& host_path, std::int64_t new_size) {
    struct stat st;
    if (::stat(host_path.c_str(), &st) == 0 &&
        (!S_ISREG(st.st_mode) || ::access(host_path.c_str(), W_OK) != 0))
        return false;
    if (new_size < 0) return true;
    const auto size = static_cast<std::uint64_t>(new_size);
    const std::string directory = directory_of(host_path);
    if (::access(directory.c_str(), W_OK | X_OK) != 0) return false;
    struct rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        size > limit.rlim_cur)
        return false;
    struct statvfs room;
    if (::statvfs(directory.c_str(), &room) != 0) return true;
    // Root may use the blocks kept back for it, as the real write would.
    const std::uint64_t blocks = ::geteuid() == 0 ? room.f_bfree : room.f_bavail;
    const std::uint64_t block = room.f_frsize != 0 ? room.f_frsize : room.f_bsize;
    const std::uint64_t needed = (size + block - 1) / block;
    return blocks >= needed;
}

// A POSIX stream passes its bytes through as they are. A reader of standard output that goes
// away (`marvolen | head`) must not kill the run in the middle of a list: the write fails
// instead, and the run goes on.
void prepare_console() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace marvolen::host
