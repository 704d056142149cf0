// Windows: a handle with FILE_APPEND_DATA and no FILE_WRITE_DATA writes at the file's end
// only. Not every implementation of the system makes such a write one step against another
// process's (Wine takes the end first, then writes), so the runs also take turns for each line
// on a lock of one byte far behind any data, which no reader's read ever touches.
#include "host/journal_files.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

#include "host/faults.h"
#include "host/wide_path.h"

namespace marvolen::host {
namespace {

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// The one byte the writers of a journal lock to take turns: a byte-range lock on Windows bars
// the reads and writes of others within its range, so it lies where no data will ever be.
OVERLAPPED turn_byte() {
    OVERLAPPED at{};
    at.Offset = MAXDWORD;
    at.OffsetHigh = 0x7fffffff;
    return at;
}

bool take_turn(HANDLE file) {
    OVERLAPPED at = turn_byte();
    return ::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at) != 0;
}

void end_turn(HANDLE file) {
    OVERLAPPED at = turn_byte();
    ::UnlockFileEx(file, 0, 1, 0, &at);
}

bool write_once(HANDLE file, std::string_view bytes) {
    if (bytes.size() > MAXDWORD) return false;
    DWORD put = 0;
    const auto size = static_cast<DWORD>(bytes.size());
    return ::WriteFile(file, bytes.data(), size, &put, nullptr) && put == size;
}

bool prepare_end(HANDLE file, std::string_view first_line) {
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(file, &size)) return false;
    if (size.QuadPart == 0) return write_once(file, first_line);
    OVERLAPPED at{};
    const auto last_offset = static_cast<unsigned long long>(size.QuadPart - 1);
    at.Offset = static_cast<DWORD>(last_offset);
    at.OffsetHigh = static_cast<DWORD>(last_offset >> 32);
    char last = 0;
    DWORD got = 0;
    if (!::ReadFile(file, &last, 1, &got, &at) || got != 1) return false;
    return last == '\n' || write_once(file, "\r\n");
}

}  // namespace

AppendFile::~AppendFile() {
    if (fd_ >= 0) ::_close(fd_);
}

bool AppendFile::open(const std::string& path, std::string_view first_line) {
    if (fault_hits(FaultKind::open)) return false;
    HANDLE file = ::CreateFileW(wide(path).c_str(), GENERIC_READ | FILE_APPEND_DATA,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    fd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (fd_ < 0) {
        ::CloseHandle(file);
        return false;
    }
    if (::GetFileType(file) != FILE_TYPE_DISK) return true;
    if (!take_turn(file)) return false;
    const bool prepared = prepare_end(file, first_line);
    end_turn(file);
    return prepared;
}

bool AppendFile::append(std::string_view line) {
    if (fault_hits(FaultKind::write)) return false;
    HANDLE file = handle_of(fd_);
    const bool disk = ::GetFileType(file) == FILE_TYPE_DISK;
    if (disk && !take_turn(file)) return false;
    const bool written = write_once(file, line);
    if (disk) end_turn(file);
    return written;
}

bool AppendFile::sync_and_close() {
    const int fd = fd_;
    fd_ = -1;
    HANDLE file = handle_of(fd);
    const bool synced = !fault_hits(FaultKind::sync) &&
                        (::GetFileType(file) != FILE_TYPE_DISK || ::FlushFileBuffers(file));
    const bool closed = ::_close(fd) == 0 && !fault_hits(FaultKind::close);
    return synced && closed;
}

int open_for_reading(const std::string& path) {
    if (path == "-") {
        const int fd = ::_dup(_fileno(stdin));
        if (fd >= 0) ::_setmode(fd, _O_BINARY);
        return fd;
    }
    if (fault_hits(FaultKind::open)) return -1;
    return ::_wopen(wide(path).c_str(), _O_RDONLY | _O_BINARY);
}

long read_some(int fd, char* into, std::size_t size) {
    if (fault_hits(FaultKind::read)) return -1;
    const unsigned chunk = size > INT_MAX ? INT_MAX : static_cast<unsigned>(size);
    return ::_read(fd, into, chunk);
}

void close_reading(int fd) { ::_close(fd); }

}  // namespace marvolen::host
