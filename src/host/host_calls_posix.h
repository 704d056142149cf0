// Inside the POSIX side of host only: what its files share.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "host/host_files.h"

namespace marvolen::host::posix {

// The directory a path's drive letter maps to, as set now: empty for a path without a drive,
// nothing for a drive without a mapping (host_paths_posix.cpp).
std::optional<std::string_view> drive_root(std::string_view dos_path);
// The path as written, on the host, in two parts: the mapped drive with a slash behind it (or
// nothing: the current directory), and the rest of the path kept inside it. Nothing for a
// drive without a mapping, which is noted once.
std::optional<std::pair<std::string, std::string>> map_drive(std::string_view dos_path);

// Takes the lock of `kind` (LOCK_EX, LOCK_SH) on `fd`, waiting for it as open_locked tells
// (host_calls_posix.cpp).
LockResult lock_file(int fd, int seconds, int kind);

// The owner, group, permission bits and extended attributes of the list on its copy
// (file_attributes_posix.cpp). False when the bits could not be set.
bool carry_attributes(int list_fd, int copy_fd, const struct stat& list);

}  // namespace marvolen::host::posix
