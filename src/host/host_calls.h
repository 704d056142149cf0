// Inside host only: how host_files.cpp, the one front of the file operations on every host,
// and the sides of each host meet. The front asks the fault seam and routes a dry run to its
// private copies; a host side makes the bare calls of its system, nothing asked and nothing
// routed (host_calls_posix.cpp and the files beside it, host_calls_windows.cpp and the files
// beside it). The operations of host_files.h that are one bare call and no more are defined by
// the host sides themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/host_files.h"

namespace marvolen::host {

// The front, for the host sides.

// What last_open_error is to tell.
void set_open_error(OpenError error);

// Opens the file a DOS path names on disk, whatever the run: the seam asked, the error set.
// Without `checked` the descriptor of whatever opened comes back, where the host can tell that
// cheaper once the caller takes the file's state anyway.
int open_on_disk(std::string_view dos_path, OpenMode mode, std::string* host_path,
                 std::int64_t* size, bool checked);
// A file of the program's own for reading and writing, created empty when it is not there.
int open_or_create(std::string_view dos_path, std::string* host_path);
// In a dry run the file opened (`real`, a regular file) gives way to its private copy where it
// has one; a file opened to be changed gets one now, while `real` holds it.
int private_stand_in(int real, std::string_view dos_path, const std::string& path,
                     OpenMode mode, std::int64_t* size);

// The bare calls, one side per host.
namespace bare {

// The path lookup and the open of open_on_disk; the error set when it fails.
int open_path(std::string_view dos_path, OpenMode mode, std::string* host_path,
              std::int64_t* size, bool checked);
int open_or_create(std::string_view dos_path, std::string* host_path);
// A private copy of a dry run, opened as `mode` asks; a new one (`fresh`) is opened for writing
// and emptied.
int open_private(const std::string& private_path, OpenMode mode, bool fresh, std::int64_t* size);

// Whether the real run could make its copy under `host_path`, nothing made; the error set when
// not.
bool could_make_copy(const std::string& host_path);
// The copy of the list open at `list_fd` made new under `host_path`, as create_copy tells.
int create_copy(const std::string& host_path, int list_fd);

// The state of the file a path names on disk, a link followed.
std::optional<FileState> state_on_disk(const std::string& host_path);

// Each gives what the system call gives: the bytes moved, or -1.
long read_at(int fd, std::int64_t offset, char* into, std::size_t size);
long write_some(int fd, const char* bytes, std::size_t size);
long write_some_at(int fd, std::int64_t offset, const char* bytes, std::size_t size);
// After a call that failed: whether it is worth repeating.
bool worth_retrying(int fd);

bool sync(int fd);
// Whether the host has a call that starts a write-back without waiting for it.
extern const bool kStartsWriteBack;
bool start_write_back(int fd, std::int64_t offset, std::int64_t size);
bool truncate(int fd, std::int64_t size);
int duplicate(int fd);
// Whether a close of the file could report a failure of the writes made through `fd`: false for
// a list kept on a file system whose changes the host reports (a local one), where a close
// reports nothing of them.
bool close_may_report_writes(int fd);
// Closes the descriptor alone, as it was just opened.
bool close(int fd);
// Closes a descriptor the run may have used as a list, with what the host kept of it (its
// lock, its place among the lists kept open).
bool close_used(int fd);
// The same for a list that a copy has just replaced, without waiting for the close where the
// host need not.
void close_behind(int fd);

bool replace(const std::string& copy_host_path, const std::string& list_host_path);
void remove(const std::string& host_path);

// open_locked for a real run (or for a file of the run's own in a dry run).
int open_locked(std::string_view dos_path, bool create, int seconds, std::string* host_path,
                FileState* state, LockResult* lock, ReadAhead* ahead);

// The file a dry run is to look at, opened on disk (`path` is its host path) once it holds the
// lock a real run would wait for, and found named by `path` then; `held` is what it holds
// beside the descriptor, let go by end_look once the private copy is open. kNotNamed when the
// name stood for another file by then, to be tried again; -1 when it cannot be opened or locked.
using LookHold = void*;
inline constexpr int kNotNamed = -2;
int open_to_look(std::string_view dos_path, int seconds, std::string& path, LockResult* lock,
                 LookHold& held);
void end_look(LookHold held);

}  // namespace bare
}  // namespace marvolen::host
