// The one place that knows which host the program runs on. DOS paths stay DOS paths in the rest
// of the program; here they become host paths. On a POSIX host (host_files_posix.cpp)
// backslashes turn into slashes, a drive letter into the directory that MARVOLEN_DRIVE_<letter>
// names, and each part of the path is looked up ignoring the case of A-Z when its exact spelling
// does not exist, as DOS would. On Windows (host_files_windows.cpp) the system does all of that
// itself and the path goes to it unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marvolen::host {

enum class OpenMode { read, update, write };

// What a rewritten list carries over from the old one: the permission bits on POSIX, the
// hidden and system attributes on Windows.
using PermissionBits = std::uint32_t;

// The host path for a DOS path, or nothing when its drive is not mapped (noted once per drive
// on standard error). For a file to be created, a last part that matches nothing keeps its
// spelling.
std::optional<std::string> resolve(std::string_view dos_path);

// A descriptor, or -1. Reading and update open only regular files (a link to one is followed);
// a directory or device fails as a missing file does. `size`, when given, receives the file's
// size as it was opened.
int open_file(std::string_view dos_path, OpenMode mode, std::string* host_path,
              std::int64_t* size = nullptr);

// Each returns false (or -1) on failure; a short write is retried until done or failed.
// Reads at `offset`; where the descriptor stands afterwards is not defined.
long read_bytes_at(int fd, std::int64_t offset, char* into, std::size_t size);
bool write_bytes(int fd, const char* bytes, std::size_t size);
// Writes at `offset`; where the descriptor stands afterwards is not defined.
bool write_bytes_at(int fd, std::int64_t offset, const char* bytes, std::size_t size);
bool sync_file(int fd);
bool close_file(int fd);
std::optional<PermissionBits> permission_bits(int fd);
bool set_permission_bits(int fd, PermissionBits bits);
bool truncate_file(int fd, std::int64_t size);

// Puts the complete copy in the place of the list in one step: the list's name (or, for a
// link, the file it points to) never stands empty or missing. The copy must be closed.
bool replace(const std::string& copy_host_path, const std::string& list_host_path);

// Removes a copy that is not needed; whether that worked changes nothing for the list.
void remove_copy(const std::string& copy_host_path);

// Makes standard output and standard error carry the program's bytes unchanged: a host that
// would turn "\n" into CR LF on its own is told not to.
void prepare_console();

}  // namespace marvolen::host
