// What a list's copy takes over from the list on a POSIX host before it takes the list's place:
// owner, group, permission bits and extended attributes (access lists among them).
#include "host/host_calls_posix.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>

namespace marvolen::host {

// Owner and group first: a change of owner clears the set-id bits, which the bits then put
// back. An account that may not give a file away keeps what it can and says nothing.
bool posix::carry_attributes(int list_fd, int copy_fd, const struct stat& list) {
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

}  // namespace marvolen::host
