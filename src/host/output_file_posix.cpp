#include "host/output_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/faults.h"

namespace marvolen::host {
namespace {

// The copy is hidden beside its target, with the process's number in its name, so that two
// runs never write into one copy.
std::string copy_path_for(const std::string& target) {
    std::size_t slash = target.rfind('/');
    std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return directory + "." + name + "." + std::to_string(::getpid()) + ".tmp";
}

int create_exclusively(const std::string& path) {
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(path.c_str(), flags, 0666);
    // A copy of this name can only be left by an earlier run that was killed.
    if (fd < 0 && errno == EEXIST && ::unlink(path.c_str()) == 0)
        fd = ::open(path.c_str(), flags, 0666);
    return fd;
}

}  // namespace

OutputOpen create_output_copy(const std::string& path, OutputCopy& copy) {
    if (fault_hits(FaultKind::open)) return OutputOpen::failed;
    copy.target_path = path;
    struct stat link_st;
    struct stat st;
    const bool stands_there = ::lstat(path.c_str(), &link_st) == 0;
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (stands_there && (!exists || !S_ISREG(st.st_mode))) return OutputOpen::not_a_file;
    if (stands_there && S_ISLNK(link_st.st_mode)) {
        char real[PATH_MAX];
        if (::realpath(path.c_str(), real) == nullptr) return OutputOpen::failed;
        copy.target_path = real;
    }
    copy.copy_path = copy_path_for(copy.target_path);
    copy.fd = create_exclusively(copy.copy_path);
    if (copy.fd < 0) return OutputOpen::failed;
    if (exists && ::fchmod(copy.fd, st.st_mode & 07777) != 0) {
        ::close(copy.fd);
        ::unlink(copy.copy_path.c_str());
        copy.fd = -1;
        return OutputOpen::failed;
    }
    return OutputOpen::ready;
}

}  // namespace marvolen::host
