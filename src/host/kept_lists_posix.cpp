// The lists a POSIX run holds locked, and those it let go of, kept open for the next download
// counted in them: opening a list by its path costs more than all the rest of a count in place.
// The host's reports of changed names (change_reports.h) tell when a kept list's path may no
// longer name it, and stand in for its times meanwhile.
#include "host/host_calls.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "host/change_reports.h"
#include "host/file_state_posix.h"
#include "host/host_calls_posix.h"
#include "host/host_files.h"
#include "host/side_closer.h"

namespace marvolen::host {
namespace {

// Only a file opened by its path as written is kept, under that path; whoever takes it checks,
// under the lock, that the path still names it, as for any file opened anew.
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
    WatchHint watch;  // of its directory, found by that count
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

// Whether the file is still in `known`, by what needs no time. `known` is always a state taken
// of this same descriptor, whose volume, file and type never change: only the size can, and
// the end of the file tells it for a third of what a statx costs. A list's descriptor is read
// and written at offsets alone, so where the seek leaves it means nothing.
bool same_but_for_times(int fd, const FileState& known) {
    const off_t end = ::lseek(fd, 0, SEEK_END);
    return end >= 0 && static_cast<std::int64_t>(end) == known.size;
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
        names = file_change_count(file.directory, file.name, file.watch);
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

// A waiting run keeps the file open: on POSIX that bars nobody from replacing it. The one fstat
// after the lock tells both that the file is a regular one and its state: a download counted
// in a list it knows costs few system calls.
int bare::open_locked(std::string_view dos_path, bool create, int seconds, std::string* host_path,
                      FileState* state, LockResult* lock, ReadAhead* ahead) {
    constexpr int kAttempts = 20;
    // A list used again is known by the DOS path it was opened by; the path as written is
    // composed only for the others.
    std::optional<std::string_view> root;
    std::unique_ptr<KeptFile> file;
    if (!create) {
        root = posix::drive_root(dos_path);
        if (root) file = take_kept_by_dos_path(dos_path, *root);
    }
    const bool kept_by_dos_path = file != nullptr;
    std::string as_written_path;
    auto compose = [&] {
        if (auto mapped = posix::map_drive(dos_path))
            as_written_path = mapped->first + mapped->second;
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
            set_open_error(OpenError::none);
        } else {
            file = std::make_unique<KeptFile>();
            file->fd = create ? open_or_create(dos_path, &file->path)
                              : open_on_disk(dos_path, OpenMode::update, &file->path, nullptr,
                                             false);
        }
        const int fd = file->fd;
        if (fd < 0) return -1;
        *lock = posix::lock_file(fd, seconds, LOCK_EX);
        if (*lock != LockResult::locked) {
            ::close(fd);
            return -1;
        }
        if (ahead != nullptr) ahead->got = read_bytes_at(fd, ahead->offset, ahead->into, ahead->size);
        FileState mine;
        const Look look = look_at_locked(*file, used_again, mine);
        if (look == Look::not_a_file) {
            ::close(fd);
            set_open_error(OpenError::not_a_file);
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
            KeptFile& file = *kept;
            if (file.path != host_path || !file.names_seen_at || file.known != state) continue;
            take_change_reports();
            const auto names = file_change_count(file.directory, file.name, file.watch);
            return names && names == file.names_seen_at && same_but_for_times(file.fd, state)
                       ? true
                       : path_state(host_path) == state;
        }
    }
    return path_state(host_path) == state;
}

// Linux tells of a failed write-back at fsync, not at close, and the local file systems that
// the change reports watch have nothing to write back at a close: only a network file system
// may report a failure there.
bool bare::close_may_report_writes(int fd) {
    const KeptFile* kept = keepable_of(fd);
    return kept == nullptr || !kept->names_seen_at;
}

bool bare::close_used(int fd) {
    forget_keepable(fd);
    return ::close(fd) == 0;
}

void bare::close_behind(int fd) {
    forget_keepable(fd);
    close_beside_run(fd);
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

// The list was only read: a failed close of it loses nothing.
bool replace_locked(const std::string& copy_host_path, const std::string& list_host_path,
                    int list_fd) {
    const bool replaced = replace(copy_host_path, list_host_path);
    close_replaced(list_fd);
    return replaced;
}

}  // namespace marvolen::host
