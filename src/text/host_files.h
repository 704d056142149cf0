// The one place that knows which host the program runs on. DOS paths stay DOS paths in the rest
// of the program; here they become host paths: backslashes turn into slashes, a drive letter
// into the directory that MARVOLEN_DRIVE_<letter> names, and each part of the path is looked up
// ignoring the case of A-Z when its exact spelling does not exist, as DOS would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace marvolen::host {

enum class OpenMode { read, update, write };

// The host path for a DOS path, or nothing when its drive is not mapped (noted once per drive
// on standard error). For a file to be created, a last part that matches nothing keeps its
// spelling.
std::optional<std::string> resolve(std::string_view dos_path);

// A descriptor, or -1. Reading and update open only regular files (a link to one is followed);
// a directory or device fails as a missing file does.
int open_file(std::string_view dos_path, OpenMode mode, std::string* host_path);

// Each returns false (or -1) on failure; a short write is retried until done or failed.
long read_bytes(int fd, char* into, std::size_t size);
bool write_bytes(int fd, const char* bytes, std::size_t size);
bool seek_to(int fd, std::int64_t offset);
bool sync_file(int fd);
bool close_file(int fd);
std::optional<std::int64_t> file_size(int fd);
std::optional<mode_t> permission_bits(int fd);
bool set_permission_bits(int fd, mode_t bits);
bool truncate_file(int fd, std::int64_t size);
bool read_byte_at(int fd, std::int64_t offset, char& byte);

// Puts the complete copy in the place of the list in one step: the list's name (or, for a
// link, the file it points to) never stands empty or missing. The copy must be closed.
bool replace(const std::string& copy_host_path, const std::string& list_host_path);

bool rename_file(std::string_view from_dos, std::string_view to_dos);
bool remove_file(std::string_view dos_path);

}  // namespace marvolen::host
