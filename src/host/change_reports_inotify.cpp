// Linux: the changes the kernel reports through inotify.
#include "host/change_reports.h"

#include "host/host_files.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace marvolen::host {
namespace {

// File systems whose every change goes through this machine's kernel.
bool is_local(long type) {
    switch (static_cast<unsigned long>(type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0x01021994:  // tmpfs
    case 0xF2F52010:  // f2fs
    case 0x3153464A:  // jfs
    case 0x52654973:  // reiserfs
    case 0xCA451A4E:  // bcachefs
    case 0x2FC12FC1:  // zfs
    case 0x4D44:      // vfat
    case 0x2011BAB0:  // exfat
    case 0x7366746E:  // ntfs3
        return true;
    default:
        return false;
    }
}

// A file written and closed counts for its name: a same-size change shows in nothing else
// where the file's times are not asked for (see host::locked_state).
constexpr std::uint32_t kInDirectory = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                       IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF |
                                       IN_MOVE_SELF | IN_ONLYDIR;
// For the names of a directory alone: its files' writes go unreported, their closes not.
constexpr std::uint32_t kNames = kInDirectory & ~IN_MODIFY;
constexpr std::uint32_t kAbove = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                 IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_MASK_ADD;
constexpr std::uint32_t kSelf = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

struct Watch {
    std::uint64_t last_change = 0;  // the number of its last report
    std::uint64_t last_name_change = 0;  // of its last report of a name made, gone or moved
    // One name in it followed on its own (a list's): its last report of that name made, gone
    // or moved, or of a file written under it closed.
    std::string followed;
    std::uint64_t last_followed_change = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::string real_path;
    bool content = false;  // its files' writes are asked for
    bool quiet = false;    // and go unreported for a while
    // Names in it that lead down to a watched directory: a change of one of them, or of the
    // directory itself, may make a watched path lead elsewhere.
    std::unordered_set<std::string> leading;
};

struct PathWatch {
    int wd = -1;                     // -1: not watched
    std::uint64_t checked_at = 0;    // last_above when the path was seen to lead to it
};

// Every report gets the next number, and a directory's count is the number of the last report
// that concerns it: a count never comes back.
struct Reports {
    int fd = -1;
    bool signalled = false;  // the kernel signals each report it queues
    std::uint64_t last_report = 0;
    std::uint64_t last_above = 0;  // of a change that may make a watched path lead elsewhere
    std::unordered_map<int, Watch> watches;
    // By a hash of the whole path: the standard one would make a map of a few directories
    // compare a path with each of them.
    // Asked by a view too, so that the directory of a file's path is found without a copy.
    struct PathHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view path) const noexcept {
            return std::hash<std::string_view>{}(path);
        }
    };
    std::unordered_map<std::string, PathWatch, PathHash, std::equal_to<>> by_path;
};

// Whether a report may be waiting to be read. The kernel signals the thread that takes the
// reports as it queues one (SIGIO), and the signal is handled before that thread's next system
// call returns: a take that finds nothing signalled since the last read has nothing to read,
// and asks the kernel nothing.
std::atomic<bool> g_reports_waiting{true};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void note_reports_waiting(int) { g_reports_waiting.store(true); }

// Asks the kernel to signal this thread of every report it queues from now on; false when it
// will not, and every take reads. The handler first: SIGIO left as it is ends the process.
bool signal_reports(int fd) {
    struct sigaction action {};
    action.sa_handler = note_reports_waiting;
    action.sa_flags = SA_RESTART;
    ::sigemptyset(&action.sa_mask);
    if (::sigaction(SIGIO, &action, nullptr) != 0) return false;
    // A parent may have passed the signal on blocked: it would wait unseen.
    sigset_t io;
    ::sigemptyset(&io);
    ::sigaddset(&io, SIGIO);
    if (::pthread_sigmask(SIG_UNBLOCK, &io, nullptr) != 0) return false;
    const f_owner_ex owner{F_OWNER_TID, ::gettid()};
    const int flags = ::fcntl(fd, F_GETFL);
    return ::fcntl(fd, F_SETOWN_EX, &owner) == 0 && flags >= 0 &&
           ::fcntl(fd, F_SETFL, flags | O_ASYNC) == 0;
}

Reports& reports() {
    static Reports kept = [] {
        Reports r;
        r.fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        r.signalled = r.fd >= 0 && signal_reports(r.fd);
        return r;
    }();
    return kept;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> identity(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return std::pair{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// The absolute form of a host path, "." and trailing slashes taken off.
std::optional<std::string> absolute(const std::string& directory) {
    std::string path = directory.empty() ? "." : directory;
    if (path.front() != '/') {
        char here[PATH_MAX];
        if (::getcwd(here, sizeof here) == nullptr) return std::nullopt;
        path = std::string(here) + "/" + path;
    }
    for (;;) {
        if (path.size() > 1 && path.back() == '/') path.pop_back();
        else if (path.size() > 2 && path.ends_with("/.")) path.resize(path.size() - 2);
        else break;
    }
    return path;
}

// Watches the directory, and every directory above it for the name that leads down to it;
// gives the directory's watch, or -1. A path through a symbolic link is not watched: a change
// of the link would be reported nowhere.
int start_watch(Reports& r, const std::string& directory, bool content) {
    std::optional<std::string> path = absolute(directory);
    char real[PATH_MAX];
    if (!path || ::realpath(path->c_str(), real) == nullptr || *path != real) return -1;
    struct statfs fs;
    if (::statfs(real, &fs) != 0 || !is_local(fs.f_type)) return -1;
    auto id = identity(*path);
    // A watch of the names adds to what the directory's watch asks for already.
    const int wd =
        ::inotify_add_watch(r.fd, real, content ? kInDirectory : kNames | IN_MASK_ADD);
    if (!id || wd < 0) return -1;
    for (std::size_t slash = path->rfind('/'); slash != std::string::npos;) {
        const std::string above = slash == 0 ? "/" : path->substr(0, slash);
        const std::size_t name_end = path->find('/', slash + 1);
        const int up = ::inotify_add_watch(r.fd, above.c_str(), kAbove);
        if (up < 0) return -1;
        r.watches[up].leading.insert(path->substr(slash + 1, name_end - slash - 1));
        if (slash == 0) break;
        slash = path->rfind('/', slash - 1);
    }
    Watch& watch = r.watches[wd];
    watch.device = id->first;
    watch.inode = id->second;
    watch.real_path = real;
    if (content) watch.quiet = false;
    watch.content = watch.content || content;
    watch.last_change = ++r.last_report;
    watch.last_name_change = watch.last_change;
    return wd;
}

// The watch of the directory of `file`, when there is one.
Watch* watch_of_directory(Reports& r, const std::string& file) {
    if (r.fd < 0) return nullptr;
    auto path = r.by_path.find(directory_view_of(file));
    if (path == r.by_path.end() || path->second.wd < 0) return nullptr;
    auto watch = r.watches.find(path->second.wd);
    return watch == r.watches.end() ? nullptr : &watch->second;
}

// The watch of `directory`, started at the first question about it, and started again when
// the path may lead elsewhere now; with `content`, one that reports writes too. A watch of the
// names alone that is asked for writes from now on counts as changed.
Watch* watch_for(Reports& r, const std::string& directory, bool content,
                 WatchHint* hint = nullptr) {
    if (r.fd < 0) return nullptr;
    if (hint != nullptr && hint->watch >= 0 && hint->checked_at == r.last_above && !content) {
        auto known = r.watches.find(hint->watch);
        if (known != r.watches.end()) return &known->second;
    }
    // Watches are few on some hosts; a run that asks about very many directories looks at
    // the rest itself.
    constexpr std::size_t kMaxPaths = 1 << 14;
    if (r.by_path.size() >= kMaxPaths && !r.by_path.contains(directory)) return nullptr;
    auto [at, fresh] = r.by_path.try_emplace(directory);
    PathWatch& path = at->second;
    if (!fresh && path.wd >= 0 && path.checked_at != r.last_above) {
        // Something above changed: the path must still lead to the directory watched.
        auto watch = r.watches.find(path.wd);
        auto id = identity(directory);
        const bool same = watch != r.watches.end() && id &&
                          *id == std::pair{watch->second.device, watch->second.inode};
        if (!same) fresh = true;
    }
    if (fresh) path.wd = start_watch(r, directory, content);
    path.checked_at = r.last_above;
    if (path.wd < 0) return nullptr;
    auto found = r.watches.find(path.wd);
    if (found == r.watches.end()) return nullptr;
    if (hint != nullptr) *hint = {path.wd, path.checked_at};
    Watch& watch = found->second;
    if (content && !watch.content) {
        const std::uint32_t mask = watch.quiet ? kNames : kInDirectory;
        if (::inotify_add_watch(r.fd, watch.real_path.c_str(), mask) < 0) return nullptr;
        watch.content = true;
        watch.last_change = ++r.last_report;
    }
    return &watch;
}

}  // namespace

std::optional<std::uint64_t> change_count(const std::string& directory) {
    Reports& r = reports();
    const Watch* watch = watch_for(r, directory, true);
    if (watch == nullptr || watch->quiet) return std::nullopt;
    return std::max(watch->last_change, r.last_above);
}

std::optional<std::uint64_t> name_change_count(const std::string& directory) {
    Reports& r = reports();
    const Watch* watch = watch_for(r, directory, false);
    if (watch == nullptr) return std::nullopt;
    return std::max(watch->last_name_change, r.last_above);
}

std::optional<std::uint64_t> file_change_count(const std::string& directory,
                                               const std::string& name) {
    WatchHint none;
    return file_change_count(directory, name, none);
}

std::optional<std::uint64_t> file_change_count(const std::string& directory,
                                               const std::string& name, WatchHint& hint) {
    Reports& r = reports();
    Watch* watch = watch_for(r, directory, false, &hint);
    if (watch == nullptr) return std::nullopt;
    // A second name in one directory is followed with all of its names.
    if (watch->followed.empty()) {
        watch->followed = name;
        watch->last_followed_change = ++r.last_report;
    }
    const std::uint64_t last = watch->followed == name
                                   ? watch->last_followed_change
                                   : std::max(watch->last_name_change, watch->last_followed_change);
    return std::max(last, r.last_above);
}

void quiet_write_reports(const std::string& file) {
    Reports& r = reports();
    Watch* watch = watch_of_directory(r, file);
    if (watch == nullptr || !watch->content || watch->quiet) return;
    // The mask replaces the one set before; what a watch above asks for is all in it but this.
    if (::inotify_add_watch(r.fd, watch->real_path.c_str(), kNames) < 0) return;
    watch->quiet = true;
}

void resume_write_reports(const std::string& file) {
    Reports& r = reports();
    Watch* watch = watch_of_directory(r, file);
    if (watch == nullptr || !watch->quiet) return;
    watch->quiet = false;
    // Should the watch not take the mask, nothing is reported there again; the directory then
    // counts as changed at every look, which is only slower.
    if (::inotify_add_watch(r.fd, watch->real_path.c_str(), kInDirectory) < 0) watch->quiet = true;
    watch->last_change = ++r.last_report;
}

ReportsTaken take_change_reports() {
    Reports& r = reports();
    if (r.fd < 0) return {};
    // Cleared before the read: a report queued after it signals again.
    if (r.signalled && !g_reports_waiting.exchange(false)) return {};
    alignas(inotify_event) char events[16 * 1024];
    for (;;) {
        const ssize_t got = ::read(r.fd, events, sizeof events);
        if (got < 0 && errno != EAGAIN) g_reports_waiting.store(true);  // read them next time
        if (got <= 0) return {};
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            const std::uint64_t number = ++r.last_report;
            // Reports lost: anything may have changed.
            if (event->mask & IN_Q_OVERFLOW) {
                r.last_above = number;
                continue;
            }
            auto watch = r.watches.find(event->wd);
            if (watch == r.watches.end()) continue;
            watch->second.last_change = number;
            if (event->mask & ~(IN_MODIFY | IN_ATTRIB | IN_ISDIR | IN_CLOSE_WRITE))
                watch->second.last_name_change = number;
            if ((event->mask & ~(IN_MODIFY | IN_ATTRIB | IN_ISDIR)) && event->len > 0 &&
                watch->second.followed == event->name)
                watch->second.last_followed_change = number;
            const bool leads_down = event->len > 0 && watch->second.leading.contains(event->name);
            if (leads_down || (event->mask & kSelf)) r.last_above = number;
            // An ended watch reports nothing more; a path that led to it is watched anew.
            if (event->mask & IN_IGNORED) r.watches.erase(watch);
        }
    }
}

}  // namespace marvolen::host
