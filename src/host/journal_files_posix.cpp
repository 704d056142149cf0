/*
 * Journal lines go out through an append-only descriptor, and a journal is read back in pieces.
 * Opening holds a lock just long enough to settle the end of the file; appends take none and rely
 * on each line being a single write. A hit from fault_hits is returned as if the system call
 * itself had failed.
 */
#include "host/journal_files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/faults.h"

namespace marvolen::host {
namespace {

// Only a write interrupted before it put any byte is repeated. A short write fails, since its
// remainder, sent separately, could land behind another run's line.
bool write_once(int fd, std::string_view bytes) {
    for (;;) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        return put == static_cast<ssize_t>(bytes.size());
    }
}

// What an open finds at the end of a regular file: nothing, a whole line, or a torn one.
bool prepare_end(int fd, std::string_view first_line) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) return true;
    if (st.st_size == 0) return write_once(fd, first_line);
    char last = 0;
    if (::pread(fd, &last, 1, st.st_size - 1) != 1) return false;
    return last == '\n' || write_once(fd, "\r\n");
}

}  // namespace

AppendFile::~AppendFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool AppendFile::open(const std::string& path, std::string_view first_line) {
    if (fault_hits(FaultKind::open)) return false;
    // Reading is needed too: prepare_end looks at the last byte, at offset 119 for a file of 120.
    fd_ = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) return false;
    while (::flock(fd_, LOCK_EX) != 0)
        if (errno != EINTR) return false;
    // Look and write share the lock, or two runs opening an empty file could both add the first
    // line.
    const bool prepared = prepare_end(fd_, first_line);
    ::flock(fd_, LOCK_UN);
    return prepared;
}

bool AppendFile::append(std::string_view line) {
    if (fault_hits(FaultKind::write)) return false;
    return write_once(fd_, line);
}

bool AppendFile::sync_and_close() {
    const int fd = fd_;
    fd_ = -1;
    // fsync gives EINVAL for a descriptor that cannot be synced, such as a pipe; that counts as
    // synced.
    const bool synced = !fault_hits(FaultKind::sync) && (::fsync(fd) == 0 || errno == EINVAL);
    const bool closed = ::close(fd) == 0 && !fault_hits(FaultKind::close);
    return synced && closed;
}

int open_for_reading(const std::string& path) {
    // A duplicate, so that close_reading leaves standard input itself open.
    if (path == "-") return ::dup(STDIN_FILENO);
    if (fault_hits(FaultKind::open)) return -1;
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

long read_some(int fd, char* into, std::size_t size) {
    if (fault_hits(FaultKind::read)) return -1;
    for (;;) {
        const ssize_t got = ::read(fd, into, size);
        if (got < 0 && errno == EINTR) continue;
        return static_cast<long>(got);
    }
}

void close_reading(int fd) { ::close(fd); }

}  // namespace marvolen::host
