// The one place that knows which host the program runs on. DOS paths stay DOS paths in the rest
// of the program; here they become host paths. On a POSIX host (host_paths_posix.cpp)
// backslashes turn into slashes, a drive letter into the directory that MARVOLEN_DRIVE_<letter>
// names, and each part of the path is looked up ignoring the case of A-Z when its exact spelling
// does not exist, as DOS would. On Windows (host_calls_windows.cpp) the system does all of that
// itself and the path goes to it unchanged. One front (host_files.cpp) serves every host: the
// fault seam and a dry run's private copies; the bare calls are each host's own (host_calls.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marvolen::host {

enum class OpenMode { read, update };

// What tells one state of a file from another: which file it is, its size, and when it was
// last changed, to the host's full resolution.
struct FileState {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    std::int64_t size = 0;
    std::int64_t changed_ns = 0;
    bool operator==(const FileState&) const = default;
    bool same_file(const FileState& other) const {
        return volume == other.volume && file == other.file;
    }
};

// The directory part of a host path: "." for a bare name, the root for a file in it.
inline std::string_view directory_view_of(std::string_view host_path) {
    const std::size_t cut = host_path.find_last_of("/\\");
    if (cut == std::string_view::npos) return ".";
    return host_path.substr(0, cut == 0 || host_path[cut - 1] == ':' ? cut + 1 : cut);
}
inline std::string directory_of(const std::string& host_path) {
    return std::string(directory_view_of(host_path));
}

// The host path for a DOS path, or nothing when its drive is not mapped (noted once per drive
// on standard error). For a file to be created, a last part that matches nothing keeps its
// spelling.
std::optional<std::string> resolve(std::string_view dos_path);
// The host path for a DOS path as written, nothing looked up: what resolve gives when every
// part exists as written.
std::optional<std::string> as_written(std::string_view dos_path);

// Why the last open_file or create_copy failed, for the reports of a verbose run.
// too_long: the path is longer than the host takes, as a whole or in one of its parts.
enum class OpenError { none, missing, denied, not_a_file, drive_unmapped, too_long };
OpenError last_open_error();

// A descriptor, or -1. Only regular files open (a link to one is followed); a directory or
// device fails as a missing file does. `size`, when given, receives the file's size as it was
// opened.
int open_file(std::string_view dos_path, OpenMode mode, std::string* host_path,
              std::int64_t* size = nullptr);

// A new file for the copy of the list open at `list_fd`, or -1. Whatever stood under the name
// (a stale copy, a link, a second name of another file) is removed first and never written
// through; the new file has the list's permission bits from its first byte, and its owner,
// group and extended attributes (access lists included) where this account may set them.
int create_copy(std::string_view dos_path, int list_fd, std::string* host_path);

enum class LockResult { locked, busy, stopped };

// Opens a file for update (with `create`, an empty one is made when there is none) under the
// exclusive lock that every run of the program takes on a file it changes, held until the
// descriptor is closed or the file replaced. Waits for a run that holds it up to `seconds`,
// or until a stop signal comes, without keeping the file open meanwhile where that would bar
// the other run from replacing it. A run that held the lock may have put a new file in the
// place of the one first opened: the file that the name stands for once the lock is had is
// the one opened and locked; `state`, when given, receives its state then. -1 when it cannot
// be opened (last_open_error tells why) or locked (`lock` tells why).
//
// `ahead`, when given, names bytes to read from the locked file before its state is taken:
// that state then vouches for them, and the caller, finding it as expected, need not look at
// the file again before writing to it.
struct ReadAhead {
    std::int64_t offset = 0;
    char* into = nullptr;
    std::size_t size = 0;
    long got = -1;  // what the read gave: -1 when it failed
};
int open_locked(std::string_view dos_path, bool create, int seconds, std::string* host_path,
                FileState* state, LockResult* lock, ReadAhead* ahead = nullptr);

// The state of a file opened with open_locked, taken again while the lock is still held: after
// reading `ahead` (as open_locked does), and only while `host_path` still names the file.
// Nothing otherwise.
//
// Where the host reports every change of names on the way to the file and every close of a
// file written in its directory (inotify on a local file system), a file taken again is in the
// state last taken while no such report came since and its volume, file and size are still
// those: its times are not asked for. Asking for a file's times makes the kernel stamp the next
// write with a time of full resolution and journal it, which costs more than the write itself.
// Elsewhere the state is taken in full.
std::optional<FileState> locked_state(int fd, const std::string& host_path, ReadAhead* ahead);

// The state of a file opened with open_locked after the run's own write within its size, which
// was in `before`: where the host's reports vouched for `before` (see locked_state), `before`
// stands for the file as the run wrote it, no time asked for; the file's state otherwise.
std::optional<FileState> state_after_own_write(int fd, const FileState& before);

// Whether `host_path` names a file in `state` now, as path_state would tell; for a file that the
// run keeps open and last took in `state`, the host's reports stand in for its times, as for
// locked_state.
bool path_in_state(const std::string& host_path, const FileState& state);

// Whether what was written through `fd` reached the file as far as a close would tell (a
// network file system writes back there), the file left open and locked.
bool check_writes(int fd);

// Ends the run's use of a file opened with open_locked, the lock let go; with `check`, its
// writes are checked as a close checks them. The host may keep the file open, unlocked, for
// the run's next open_locked of it. False when the check failed.
bool release_locked(int fd, bool check);

// Takes that lock on a new file of the run's own, before the file takes the place of a locked
// one: no other run can come in between. False when another run holds it.
bool lock_new_file(int fd);

std::optional<FileState> file_state(int fd);
// The state of the file a path names now (a link followed).
std::optional<FileState> path_state(const std::string& host_path);

// Each returns false (or -1) on failure; a short write is retried until done or failed.
// Reads at `offset`; where the descriptor stands afterwards is not defined.
long read_bytes_at(int fd, std::int64_t offset, char* into, std::size_t size);
bool write_bytes(int fd, const char* bytes, std::size_t size);
// Writes at `offset`; where the descriptor stands afterwards is not defined.
bool write_bytes_at(int fd, std::int64_t offset, const char* bytes, std::size_t size);
bool sync_file(int fd);
// Sets the disk to work on `size` bytes written at `offset`, without waiting for them: a later
// sync_file has less to wait for. False when the host reported a failure to write them.
bool start_write_back(int fd, std::int64_t offset, std::int64_t size);
bool close_file(int fd);
// Closes a list that a copy has just replaced, and that was only read: what the close reports
// loses nothing. On a host that can, the close goes on beside the run (side_closer.h).
void close_replaced(int fd);
bool truncate_file(int fd, std::int64_t size);

// Puts the complete copy in the place of the list in one step: the list's name (or, for a
// link, the file it points to) never stands empty or missing. The copy must be closed.
bool replace(const std::string& copy_host_path, const std::string& list_host_path);
// The same for a list opened with open_locked as `list_fd`, which is closed here; the lock is
// held until the copy stands in the list's place, also on a host that will not rename over an
// open file.
bool replace_locked(const std::string& copy_host_path, const std::string& list_host_path,
                    int list_fd);

// The name, in the directory `directory` (a host path), of a regular file that is the file
// `volume` and `file` (as FileState tells them): where a log that was moved aside now stands.
// The first such name in byte order; nothing when there is none or the directory cannot be read.
std::optional<std::string> find_same_file(const std::string& directory, std::uint64_t volume,
                                          std::uint64_t file);

// Whether `host_path` could be written as a run writes its own files, as far as the host tells
// without writing anything: the file, when there, may be written; and with a `new_size` of 0 or
// more, a new file of that size may be made beside it to take its place (the directory takes
// new names, its file system and the run's file-size limit have room). For a dry run, which
// must fail where the real run would.
bool could_write(const std::string& host_path, std::int64_t new_size);

// Removes a copy that is not needed; whether that worked changes nothing for the list.
void remove_copy(const std::string& copy_host_path);

// Makes standard output and standard error carry the program's bytes unchanged: a host that
// would turn "\n" into CR LF on its own is told not to.
void prepare_console();

}  // namespace marvolen::host
