#include "host/host_files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <set>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "host/ascii_case.h"
#include "host/change_reports.h"
#include "host/console.h"
#include "host/contained_path.h"
#include "host/directory_listing.h"
#include "host/dry_run.h"
#include "host/faults.h"
#include "host/host_messages.h"
#include "host/file_state_posix.h"
#include "host/stop_signal.h"

namespace marvolen::host {
namespace {

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

void note_unmapped_drive(char letter) {
    static std::set<char> noted;
    if (!noted.insert(letter).second) return;
    say_error(messages::drive_unmapped(program_name(), letter));
}

bool is_drive_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The path as written, on the host: slashes for backslashes, the drive's directory for its
// letter, and the rest kept inside it. The first part is the mapped drive with a slash behind
// it (or nothing: the current directory), the second the rest of the path.
bool has_drive(std::string_view dos_path) {
    return dos_path.size() >= 2 && dos_path[1] == ':' && is_drive_letter(dos_path[0]);
}

// The directory a path's drive letter maps to, as set now: empty for a path without a drive,
// nothing for a drive without a mapping. An empty mapping would put the drive at the host's
// root: it counts as none.
std::optional<std::string_view> drive_root(std::string_view dos_path) {
    if (!has_drive(dos_path)) return std::string_view();
    char variable[] = "MARVOLEN_DRIVE_?";
    variable[sizeof variable - 2] = ascii_upper(dos_path[0]);
    const char* root = std::getenv(variable);
    if (root == nullptr || *root == '\0') return std::nullopt;
    return std::string_view(root);
}

std::optional<std::pair<std::string, std::string>> map_drive(std::string_view dos_path) {
    if (!has_drive(dos_path)) return std::pair{std::string(), contained_path(dos_path, '/')};

    std::optional<std::string_view> root = drive_root(dos_path);
    if (!root) {
        note_unmapped_drive(ascii_upper(dos_path[0]));
        return std::nullopt;
    }
    std::string mapped(*root);
    if (mapped.back() != '/') mapped += '/';
    return std::pair{mapped, contained_path(dos_path.substr(2), '/')};
}

}  // namespace

std::optional<std::string> as_written(std::string_view dos_path) {
    auto mapped = map_drive(dos_path);
    if (!mapped) return std::nullopt;
    return mapped->first + mapped->second;
}

std::optional<std::string> resolve(std::string_view dos_path) {
    auto mapped = map_drive(dos_path);
    if (!mapped) return std::nullopt;
    std::string resolved = mapped->first;
    std::string_view rest = mapped->second;

    // Walk the parts; once one is missing, the rest cannot exist and keeps its spelling.
    bool found_so_far = true;
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t slash = rest.find('/', start);
        std::size_t end = slash == std::string_view::npos ? rest.size() : slash;
        std::string_view part = rest.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || !found_so_far) {
            resolved += part;
        } else {
            std::string exact = resolved + std::string(part);
            if (exists(exact)) {
                resolved = std::move(exact);
            } else if (auto match = find_ignoring_case(resolved, part)) {
                resolved += *match;
            } else {
                resolved = std::move(exact);
                found_so_far = false;
            }
        }
        if (slash == std::string_view::npos) break;
        resolved += '/';
        start = slash + 1;
    }
    return resolved;
}

// Only regular files are files: a directory, device or FIFO is closed again and fails as a
// missing file does. The descriptor is opened non-blocking so that a FIFO cannot hang the
// open. The flag means nothing to a regular file, so it is left as it is (one system call less
// for every list a night's run opens); should a host ever refuse a read or write for it, the
// descriptor is made blocking then and the call repeated.
static OpenError g_open_error = OpenError::none;

OpenError last_open_error() { return g_open_error; }

static OpenError error_of(int error) {
    if (error == EACCES || error == EPERM || error == EROFS) return OpenError::denied;
    if (error == EISDIR || error == ENXIO || error == ELOOP) return OpenError::not_a_file;
    if (error == ENAMETOOLONG) return OpenError::too_long;
    return OpenError::missing;
}

static int keep_if_regular(int fd, std::int64_t* size) {
    if (fd < 0) {
        g_open_error = error_of(errno);
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        g_open_error = OpenError::not_a_file;
        return -1;
    }
    g_open_error = OpenError::none;
    if (size != nullptr) *size = static_cast<std::int64_t>(st.st_size);
    return fd;
}

// After a call failed: whether it is worth repeating.
static bool should_retry(int fd) {
    if (errno == EINTR) return true;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_NONBLOCK) != 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// Reading a list need not mark it as read. Its access time would otherwise be written back to
// disk at every download counted in it, since each counter written makes the list newer than
// the time it was last read. Only the owner of a file (or a privileged caller) may ask for
// this; once refused, the flag is not asked for again.
static int open_existing(const char* path, int flags) {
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

static FileId identity_of(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// A private copy opened in place of the file it stands for; a copy that will not open is the
// temporary directory's failure.
static int open_private(const std::string& private_path, int flags, std::int64_t* size) {
    int fd = keep_if_regular(::open(private_path.c_str(), flags), size);
    if (fd < 0) give_up_dry_run();
    note_private_descriptor(fd);
    return fd;
}

// In a dry run the file opened (`real`, a regular file) gives way to its private copy where it
// has one; a file opened to be changed gets one now, while `real` holds it.
static int private_stand_in(int real, std::string_view dos_path, const std::string& path,
                            OpenMode mode, int flags, std::int64_t* size) {
    struct stat st;
    if (::fstat(real, &st) != 0) {
        ::close(real);
        g_open_error = OpenError::missing;
        return -1;
    }
    const FileId id = identity_of(st);
    std::optional<std::string> overlay = overlay_of(id);
    if (!overlay && mode == OpenMode::update) overlay = overlay_for_change(id, path, dos_path);
    if (!overlay) {
        if (mode == OpenMode::read) return real;
        ::close(real);
        g_open_error = OpenError::missing;
        return -1;
    }
    ::close(real);
    return open_private(*overlay, flags, size);
}

// Without `checked` a descriptor of whatever opened comes back, and the caller checks that it is
// a regular file with the state it takes anyway.
static int open_on_disk(std::string_view dos_path, OpenMode mode, std::string* host_path,
                        std::int64_t* size, bool checked) {
    g_open_error = OpenError::missing;
    if (fault_hits(FaultKind::open)) return -1;
    const int flags = (mode == OpenMode::read ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_CLOEXEC;
    // A path that opens as written is the one the lookup below would find: each of its parts
    // exists as written. Only the others are looked up part by part.
    auto mapped = map_drive(dos_path);
    if (!mapped) {
        g_open_error = OpenError::drive_unmapped;
        return -1;
    }
    std::string exact = mapped->first + mapped->second;
    auto kept = [&](int fd) {
        if (checked || fd < 0) return keep_if_regular(fd, size);
        g_open_error = OpenError::none;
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

// A dry run opens the file on disk as the real run would (so that it fails alike), then its
// private copy instead.
static int open_listed(std::string_view dos_path, OpenMode mode, std::string* host_path,
                       std::int64_t* size, bool checked) {
    if (!in_dry_run()) return open_on_disk(dos_path, mode, host_path, size, checked);
    std::string path;
    int real = open_on_disk(dos_path, mode, &path, size, true);
    if (host_path != nullptr) *host_path = path;
    if (real < 0) return -1;
    const int flags = (mode == OpenMode::read ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_CLOEXEC;
    return private_stand_in(real, dos_path, path, mode, flags, size);
}

int open_file(std::string_view dos_path, OpenMode mode, std::string* host_path,
              std::int64_t* size) {
    return open_listed(dos_path, mode, host_path, size, true);
}

// A file of the program's own, for reading and writing: opened, or created empty when it is
// not there.
static int open_or_create(std::string_view dos_path, std::string* host_path) {
    if (fault_hits(FaultKind::open)) return -1;
    auto path = resolve(dos_path);
    if (!path) return -1;
    if (host_path != nullptr) *host_path = *path;
    const int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    return keep_if_regular(::open(path->c_str(), flags, 0666), nullptr);
}

// Owner and group first: a change of owner clears the set-id bits, which the bits then put
// back. An account that may not give a file away keeps what it can and says nothing.
static bool carry_attributes(int list_fd, int copy_fd, const struct stat& list) {
    if (::fchown(copy_fd, list.st_uid, list.st_gid) != 0)
        (void)!::fchown(copy_fd, static_cast<uid_t>(-1), list.st_gid);
    if (::fchmod(copy_fd, list.st_mode & 07777) != 0) return false;
    ssize_t size = ::flistxattr(list_fd, nullptr, 0);
    if (size <= 0) return true;
    std::string names(static_cast<std::size_t>(size), '\0');
    size = ::flistxattr(list_fd, names.data(), names.size());
    if (size <= 0) return true;
    names.resize(static_cast<std::size_t>(size));
    std::string value;
    for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        const char* name = names.c_str() + at;
        ssize_t length = ::fgetxattr(list_fd, name, nullptr, 0);
        if (length < 0) continue;
        value.resize(static_cast<std::size_t>(length));
        length = ::fgetxattr(list_fd, name, value.data(), value.size());
        if (length < 0) continue;
        (void)::fsetxattr(copy_fd, name, value.data(), static_cast<std::size_t>(length), 0);
    }
    return true;
}

// Whether the real run could make its copy under `path`: it removes whatever stands there and
// makes a file of its own, which a directory in that place, or a directory that takes no new
// names (its bits, a read-only mount, an immutable flag), does not let it. Nothing is made.
static bool could_make_copy(const std::string& path) {
    const std::string directory = directory_of(path);
    if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        g_open_error = error_of(errno);
        return false;
    }
    struct stat there;
    if (::lstat(path.c_str(), &there) != 0) return true;
    if (S_ISDIR(there.st_mode)) {
        g_open_error = OpenError::missing;
        return false;
    }
    // In a directory with the sticky bit only the owner of a name (or of the directory)
    // removes it.
    struct stat dir;
    const uid_t me = ::geteuid();
    if (me != 0 && ::stat(directory.c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) != 0 &&
        there.st_uid != me && dir.st_uid != me) {
        g_open_error = OpenError::missing;
        return false;
    }
    return true;
}

int create_copy(std::string_view dos_path, int list_fd, std::string* host_path) {
    g_open_error = OpenError::missing;
    if (fault_hits(FaultKind::open)) return -1;
    struct stat list;
    if (::fstat(list_fd, &list) != 0) return -1;
    auto path = resolve(dos_path);
    if (!path) {
        g_open_error = OpenError::drive_unmapped;
        return -1;
    }
    if (host_path != nullptr) *host_path = *path;
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    if (in_dry_run()) {
        if (!could_make_copy(*path)) return -1;
        return open_private(overlay_for_new(*path), O_WRONLY | O_TRUNC | O_CLOEXEC, nullptr);
    }
    // Only a file of its own: nothing that stood here is followed or written through.
    ::unlink(path->c_str());
    int fd = ::open(path->c_str(), flags, list.st_mode & 0777);
    fd = keep_if_regular(fd, nullptr);
    if (fd < 0) return -1;
    if (!carry_attributes(list_fd, fd, list)) {
        ::close(fd);
        ::unlink(path->c_str());
        return -1;
    }
    return fd;
}

static LockResult lock_file(int fd, int seconds, int kind = LOCK_EX) {
    long waited_ms = 0;
    long pause_ms = 1;
    for (;;) {
        if (::flock(fd, kind | LOCK_NB) == 0) return LockResult::locked;
        if (errno != EWOULDBLOCK && errno != EINTR) return LockResult::busy;
        if (stop_signal() != 0) return LockResult::stopped;
        if (waited_ms >= seconds * 1000L) return LockResult::busy;
        struct timespec pause{0, pause_ms * 1000000L};
        ::nanosleep(&pause, nullptr);
        waited_ms += pause_ms;
        pause_ms = std::min(pause_ms * 2, 16L);
    }
}

namespace {

// Lists the run let go of stay open, unlocked, for the next download counted in them: opening
// a list by its path costs more than all the rest of a count in place. Only a file opened by
// its path as written is kept, under that path; whoever takes it checks, under the lock, that
// the path still names it, as for any file opened anew.
struct KeptFile {
    std::string path;
    // The DOS path it was opened by and the mapping of its drive then: while both are the
    // same, that path leads to `path` as written, with no need to compose it again.
    std::string dos_path;
    std::size_t dos_path_hash = 0;  // told apart from the others by it first
    std::string root;
    std::string directory;  // of the path, and the file's name there
    std::string name;
    int fd = -1;
    // The host's count of name changes and closes of written files on the way to the file when
    // the path was last seen to name it: while the count stays, the path still does.
    std::optional<std::uint64_t> names_seen_at;
    // The state taken then: while the count stays, and the file's volume, file and size too,
    // the file is still in it.
    std::optional<FileState> known;
};
constexpr std::size_t kKeptFiles = 32;

// Held by pointer: a file taken up again moves between these lists at every download.
using KeptFiles = std::vector<std::unique_ptr<KeptFile>>;

KeptFiles& kept_files() {
    static KeptFiles files;
    return files;
}

// The locked descriptors that may be kept once let go: one at a time, as the run locks.
KeptFiles& keepable() {
    static KeptFiles files;
    return files;
}

std::unique_ptr<KeptFile> take_kept(const std::string& path) {
    KeptFiles& files = kept_files();
    for (auto it = files.begin(); it != files.end(); ++it) {
        if ((*it)->path != path) continue;
        std::unique_ptr<KeptFile> file = std::move(*it);
        files.erase(it);
        return file;
    }
    return nullptr;
}

// The kept file of a DOS path whose drive maps where it did when the file was kept.
std::size_t hash_of(std::string_view dos_path) { return std::hash<std::string_view>{}(dos_path); }

std::unique_ptr<KeptFile> take_kept_by_dos_path(std::string_view dos_path,
                                                std::string_view root) {
    KeptFiles& files = kept_files();
    const std::size_t hash = hash_of(dos_path);
    for (auto it = files.begin(); it != files.end(); ++it) {
        const KeptFile& kept = **it;
        if (kept.dos_path_hash != hash || kept.dos_path != dos_path || kept.root != root) continue;
        std::unique_ptr<KeptFile> file = std::move(*it);
        files.erase(it);
        return file;
    }
    return nullptr;
}

KeptFile* keepable_of(int fd) {
    KeptFiles& files = keepable();
    auto it = std::find_if(files.begin(), files.end(),
                           [fd](const std::unique_ptr<KeptFile>& file) { return file->fd == fd; });
    return it == files.end() ? nullptr : it->get();
}

void forget_keepable(int fd) {
    std::erase_if(keepable(),
                  [fd](const std::unique_ptr<KeptFile>& file) { return file->fd == fd; });
}

// Whether the file is still in `known`, by what needs no time: its volume, file and size.
bool same_but_for_times(int fd, const FileState& known) {
    struct statx st;
    constexpr unsigned kWanted = STATX_TYPE | STATX_INO | STATX_SIZE;
    if (::statx(fd, "", AT_EMPTY_PATH, kWanted, &st) != 0 || (st.stx_mask & kWanted) != kWanted)
        return false;
    return S_ISREG(st.stx_mode) && makedev(st.stx_dev_major, st.stx_dev_minor) == known.volume &&
           st.stx_ino == known.file && static_cast<std::int64_t>(st.stx_size) == known.size;
}

enum class Look { named, not_named, not_a_file };

// The state of the locked file of `file` into `mine`, and whether its path still names it. A
// file used again is not looked up by its path when the host has reported nothing of its name
// (made, removed or renamed, also on the way to it) since it last was (the count is taken
// before that look), and keeps the state then taken while no file written under that name was
// closed either and its volume, file and size are still those. The first use looks, as for any
// file opened once.
//
// What the reports cannot show is a change that keeps the size, made by a program that has not
// closed the file yet. The counter written back after such a change still goes only into a line
// read under the lock and found to be the entry line of the download's name.
Look look_at_locked(KeptFile& file, bool used_again, FileState& mine) {
    std::optional<std::uint64_t> names;
    if (used_again) {
        take_change_reports();
        if (file.directory.empty()) {
            file.directory = directory_of(file.path);
            file.name = file.path.substr(file.path.find_last_of('/') + 1);
        }
        names = file_change_count(file.directory, file.name);
        if (names && names == file.names_seen_at && file.known &&
            same_but_for_times(file.fd, *file.known)) {
            mine = *file.known;
            return Look::named;
        }
    }
    struct stat st;
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return Look::not_a_file;
    mine = state_of(st);
    auto named = path_state(file.path);
    if (!named || !mine.same_file(*named)) return Look::not_named;
    file.names_seen_at = names;
    file.known = names ? std::optional(mine) : std::nullopt;
    return Look::named;
}

}  // namespace

// A dry run waits for a list that another run holds as the real run would, and skips it
// alike, but under a shared lock: it changes nothing, so it need not keep out other readers.
// Once it has the lock, and the name still stands for the file, the private copy is made (or
// found) and opened; the lock goes with the file on disk, at once.
static int open_locked_in_dry_run(std::string_view dos_path, int seconds, std::string* host_path,
                                  FileState* state, LockResult* lock, ReadAhead* ahead) {
    constexpr int kAttempts = 20;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string path;
        const int real = open_on_disk(dos_path, OpenMode::update, &path, nullptr, true);
        if (real < 0) return -1;
        *lock = lock_file(real, seconds, LOCK_SH);
        if (*lock != LockResult::locked) {
            ::close(real);
            return -1;
        }
        struct stat opened, named;
        if (::fstat(real, &opened) != 0 || ::stat(path.c_str(), &named) != 0 ||
            identity_of(opened) != identity_of(named)) {
            ::close(real);
            continue;
        }
        const int fd = private_stand_in(real, dos_path, path, OpenMode::update,
                                        O_RDWR | O_NONBLOCK | O_CLOEXEC, nullptr);
        if (fd < 0) return -1;
        if (ahead != nullptr) ahead->got = read_bytes_at(fd, ahead->offset, ahead->into, ahead->size);
        auto mine = file_state(fd);
        if (!mine) {
            close_file(fd);
            g_open_error = OpenError::not_a_file;
            return -1;
        }
        if (host_path != nullptr) *host_path = path;
        if (state != nullptr) *state = *mine;
        return fd;
    }
    *lock = LockResult::busy;
    return -1;
}

// A waiting run keeps the file open: on POSIX that bars nobody from replacing it. The one fstat
// after the lock tells both that the file is a regular one and its state: a download counted
// in a list it knows costs few system calls.
int open_locked(std::string_view dos_path, bool create, int seconds, std::string* host_path,
                FileState* state, LockResult* lock, ReadAhead* ahead) {
    constexpr int kAttempts = 20;
    *lock = LockResult::locked;
    if (!create && in_dry_run())
        return open_locked_in_dry_run(dos_path, seconds, host_path, state, lock, ahead);
    // A list used again is known by the DOS path it was opened by; the path as written is
    // composed only for the others.
    std::optional<std::string_view> root;
    std::unique_ptr<KeptFile> file;
    if (!create) {
        root = drive_root(dos_path);
        if (root) file = take_kept_by_dos_path(dos_path, *root);
    }
    const bool kept_by_dos_path = file != nullptr;
    std::string as_written_path;
    auto compose = [&] {
        if (auto mapped = map_drive(dos_path)) as_written_path = mapped->first + mapped->second;
    };
    if (!create && !kept_by_dos_path) compose();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0) {
            file.reset();
            if (kept_by_dos_path && attempt == 1) compose();
        } else if (!kept_by_dos_path && !as_written_path.empty()) {
            file = take_kept(as_written_path);
        }
        const bool used_again = file != nullptr;
        if (used_again) {
            g_open_error = OpenError::none;
        } else {
            file = std::make_unique<KeptFile>();
            file->fd = create ? open_or_create(dos_path, &file->path)
                              : open_listed(dos_path, OpenMode::update, &file->path, nullptr, false);
        }
        const int fd = file->fd;
        if (fd < 0) return -1;
        *lock = lock_file(fd, seconds);
        if (*lock != LockResult::locked) {
            ::close(fd);
            return -1;
        }
        if (ahead != nullptr) ahead->got = read_bytes_at(fd, ahead->offset, ahead->into, ahead->size);
        FileState mine;
        const Look look = look_at_locked(*file, used_again, mine);
        if (look == Look::not_a_file) {
            ::close(fd);
            g_open_error = OpenError::not_a_file;
            return -1;
        }
        if (look == Look::named) {
            if (host_path != nullptr) *host_path = file->path;
            if (state != nullptr) *state = mine;
            // A file kept by its DOS path has the path as written.
            if ((attempt == 0 && kept_by_dos_path) ||
                (!as_written_path.empty() && file->path == as_written_path)) {
                if (root && !(attempt == 0 && kept_by_dos_path)) {
                    file->dos_path.assign(dos_path);
                    file->dos_path_hash = hash_of(dos_path);
                    file->root.assign(*root);
                }
                keepable().push_back(std::move(file));
            }
            return fd;
        }
        ::close(fd);
    }
    *lock = LockResult::busy;
    return -1;
}

std::optional<FileState> locked_state(int fd, const std::string& host_path, ReadAhead* ahead) {
    if (ahead != nullptr) ahead->got = read_bytes_at(fd, ahead->offset, ahead->into, ahead->size);
    KeptFile* kept = keepable_of(fd);
    KeptFile once;
    if (kept == nullptr) {
        once.path = host_path;
        once.fd = fd;
    }
    FileState mine;
    if (look_at_locked(kept != nullptr ? *kept : once, kept != nullptr, mine) != Look::named)
        return std::nullopt;
    return mine;
}

// The run's own write changed neither the file nor its size: the state the reports vouched
// for stays the run's picture of it, and the next look finds the file in it.
std::optional<FileState> state_after_own_write(int fd, const FileState& before) {
    const KeptFile* kept = keepable_of(fd);
    if (kept != nullptr && kept->names_seen_at && kept->known == before) return before;
    return file_state(fd);
}

bool path_in_state(const std::string& host_path, const FileState& state) {
    for (const KeptFiles* files : {&keepable(), &kept_files()}) {
        for (const std::unique_ptr<KeptFile>& kept : *files) {
            const KeptFile& file = *kept;
            if (file.path != host_path || !file.names_seen_at || file.known != state) continue;
            take_change_reports();
            const auto names = file_change_count(file.directory, file.name);
            return names && names == file.names_seen_at && same_but_for_times(file.fd, state)
                       ? true
                       : path_state(host_path) == state;
        }
    }
    return path_state(host_path) == state;
}

bool lock_new_file(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

std::optional<FileState> file_state(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return state_of(st);
}

// In a dry run a file's name stands for its private copy where it has one.
std::optional<FileState> path_state(const std::string& host_path) {
    struct stat st;
    if (in_dry_run()) {
        std::optional<std::string> overlay = new_overlay_of(host_path);
        if (!overlay && ::stat(host_path.c_str(), &st) == 0) overlay = overlay_of(identity_of(st));
        if (overlay && ::stat(overlay->c_str(), &st) != 0) return std::nullopt;
        if (overlay) return state_of(st);
    }
    if (::stat(host_path.c_str(), &st) != 0) return std::nullopt;
    return state_of(st);
}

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

// A write to a private copy that fails is the temporary directory's failure, which the real
// run would not meet: the dry run ends there.
static bool written(int fd, bool ok) {
    if (!ok && in_dry_run() && is_private_descriptor(fd)) give_up_dry_run();
    return ok;
}

long read_bytes_at(int fd, std::int64_t offset, char* into, std::size_t size) {
    if (fault_hits(FaultKind::read)) return -1;
    for (;;) {
        ssize_t got = ::pread(fd, into, size, static_cast<off_t>(offset));
        if (got < 0 && should_retry(fd)) continue;
        return static_cast<long>(got);
    }
}

static bool write_all(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t put = ::write(fd, bytes, size);
        if (put < 0 && should_retry(fd)) continue;
        if (put <= 0) return false;
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

bool write_bytes(int fd, const char* bytes, std::size_t size) {
    if (fault_hits(FaultKind::write)) return false;
    return written(fd, write_all(fd, bytes, size));
}

static bool write_all_at(int fd, std::int64_t offset, const char* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t put = ::pwrite(fd, bytes, size, static_cast<off_t>(offset));
        if (put < 0 && should_retry(fd)) continue;
        if (put <= 0) return false;
        bytes += put;
        size -= static_cast<std::size_t>(put);
        offset += put;
    }
    return true;
}

bool write_bytes_at(int fd, std::int64_t offset, const char* bytes, std::size_t size) {
    if (fault_hits(FaultKind::write)) return false;
    return written(fd, write_all_at(fd, offset, bytes, size));
}

bool sync_file(int fd) {
    if (fault_hits(FaultKind::sync)) return false;
    return written(fd, ::fsync(fd) == 0);
}

// Linux alone can be told to start the write-back of a range; a file system that cannot do it
// leaves it all to the sync, which is as before.
bool start_write_back(int fd, std::int64_t offset, std::int64_t size) {
    if (fault_hits(FaultKind::sync)) return false;
#if defined(__linux__)
    if (::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(size),
                          SYNC_FILE_RANGE_WRITE) != 0)
        return errno == ENOSYS || errno == EINVAL || errno == ESPIPE || errno == EOPNOTSUPP;
#else
    (void)fd;
    (void)offset;
    (void)size;
#endif
    return true;
}

bool close_file(int fd) {
    forget_keepable(fd);
    if (fault_hits(FaultKind::close)) {
        forget_private_descriptor(fd);
        ::close(fd);
        return false;
    }
    const bool closed = written(fd, ::close(fd) == 0);
    forget_private_descriptor(fd);
    return closed;
}

// What a close reports (a network file system writes back there) comes as well from the close
// of a second descriptor of the file, which leaves the first one open and the lock held.
bool check_writes(int fd) {
    const int twin = ::dup(fd);
    return twin >= 0 && close_file(twin);
}

bool release_locked(int fd, bool check) {
    KeptFile* locked = keepable_of(fd);
    if (locked == nullptr) return close_file(fd);
    auto at = std::find_if(keepable().begin(), keepable().end(),
                           [locked](const std::unique_ptr<KeptFile>& file) {
                               return file.get() == locked;
                           });
    std::unique_ptr<KeptFile> file = std::move(*at);
    keepable().erase(at);
    forget_keepable(fd);
    if ((check && !check_writes(fd)) || ::flock(fd, LOCK_UN) != 0) {
        ::close(fd);
        return false;
    }
    KeptFiles& kept = kept_files();
    if (kept.size() == kKeptFiles) {
        ::close(kept.front()->fd);
        kept.erase(kept.begin());
    }
    kept.push_back(std::move(file));
    return true;
}

bool truncate_file(int fd, std::int64_t size) {
    if (fault_hits(FaultKind::write)) return false;
    return written(fd, ::ftruncate(fd, static_cast<off_t>(size)) == 0);
}

// A rename is durable only once its directory is on disk; a file system that cannot sync a
// directory still has the rename, so a failure here is not a failure of the replacement.
static void sync_directory(const std::string& path) {
    int fd = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool replace(const std::string& copy_host_path, const std::string& list_host_path) {
    if (fault_hits(FaultKind::rename)) return false;
    struct stat st;
    if (in_dry_run()) {
        return ::stat(list_host_path.c_str(), &st) == 0 &&
               overlay_replace(copy_host_path, identity_of(st));
    }
    std::string target = list_host_path;
    if (::lstat(list_host_path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char real[PATH_MAX];
        if (::realpath(list_host_path.c_str(), real) == nullptr) return false;
        target = real;
    }
    if (::rename(copy_host_path.c_str(), target.c_str()) != 0) return false;
    sync_directory(target);
    return true;
}

bool replace_locked(const std::string& copy_host_path, const std::string& list_host_path,
                    int list_fd) {
    const bool replaced = replace(copy_host_path, list_host_path);
    // The list was only read: a failed close of it loses nothing.
    close_file(list_fd);
    return replaced;
}

void remove_copy(const std::string& copy_host_path) {
    if (in_dry_run()) return overlay_remove(copy_host_path);
    ::unlink(copy_host_path.c_str());
}

// A POSIX stream passes its bytes through as they are. A reader of standard output that goes
// away (`marvolen | head`) must not kill the run in the middle of a list: the write fails
// instead, and the run goes on.
void prepare_console() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace marvolen::host
