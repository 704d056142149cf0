// Windows: DOS paths are the system's own. A path goes to the system as it was composed, with
// its drive letter, backslashes and spelling; the system maps drives and ignores case. Files
// are opened in binary mode, so the DOS text translation of the text layer is the same code as
// on every other host.
#include "host/host_files.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <map>
#include <cstdio>
#include <fcntl.h>
#include <io.h>

#include "host/contained_path.h"
#include "host/wide_path.h"
#include "host/dry_run.h"
#include "host/faults.h"
#include "host/stop_signal.h"

namespace marvolen::host {
namespace {

// Every side may read, write, rename or delete a file the program holds open, as on POSIX: a
// log that is also a list, or a list replaced while another stream still reads it.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// A file on disk that is not a directory; devices (NUL, CON, COM1) and pipes are not files.
bool is_regular(HANDLE file) {
    if (::GetFileType(file) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(file, &info)) return false;
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A stale FILES.BAK that is a link must not redirect the copy into another file: whatever
// stands there goes first (DeleteFileW removes a link, not the file it points to); a directory
// stays and fails the open.
void drop_stale_copy(const std::wstring& path) { ::DeleteFileW(path.c_str()); }

// The file a list's name stands for, under the name it has on disk: a link is followed, and
// files.bbs stays files.bbs when the copy was written as FILES.BAK. The name as given when the
// system cannot tell.
std::wstring final_path(const std::wstring& path) {
    HANDLE file = ::CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return path;
    std::wstring real(MAX_PATH, L'\0');
    auto ask = [&] {
        return ::GetFinalPathNameByHandleW(file, real.data(), static_cast<DWORD>(real.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    };
    DWORD size = ask();
    if (size >= real.size()) {
        real.resize(size);
        size = ask();
    }
    ::CloseHandle(file);
    if (size == 0 || size >= real.size()) return path;
    real.resize(size);
    return real;
}

}  // namespace

// Windows resolves DOS paths itself; nothing is mapped, so every drive can be reached. Only
// the part behind the drive is kept inside it, as on every host.
std::optional<std::string> resolve(std::string_view dos_path) {
    if (dos_path.size() >= 2 && dos_path[1] == ':') {
        std::string path(dos_path.substr(0, 2));
        std::string_view rest = dos_path.substr(2);
        if (!rest.empty() && (rest.front() == '\\' || rest.front() == '/')) path += '\\';
        return path + contained_path(rest, '\\');
    }
    return contained_path(dos_path, '\\');
}

std::optional<std::string> as_written(std::string_view dos_path) { return resolve(dos_path); }

static OpenError g_open_error = OpenError::none;

OpenError last_open_error() { return g_open_error; }

static int open_handle(const std::string& host_path, DWORD access, DWORD disposition, int flags,
                       std::int64_t* size) {
    std::wstring path = wide(host_path);
    HANDLE file = ::CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // A directory in the file's place is refused as access denied; it is no file, as on
        // the POSIX host, not a file that may not be written.
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        const bool directory =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        g_open_error = directory ? OpenError::not_a_file
                       : error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION
                           ? OpenError::denied
                           : OpenError::missing;
        // Longer than the system takes, as a whole or in one of its names.
        if (error == ERROR_FILENAME_EXCED_RANGE || path.size() > kLongestSystemPath)
            g_open_error = OpenError::too_long;
        return -1;
    }
    g_open_error = OpenError::none;
    LARGE_INTEGER bytes;
    if (!is_regular(file) || (size != nullptr && !::GetFileSizeEx(file, &bytes))) {
        ::CloseHandle(file);
        g_open_error = OpenError::not_a_file;
        return -1;
    }
    if (size != nullptr) *size = static_cast<std::int64_t>(bytes.QuadPart);
    int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), flags | _O_BINARY);
    if (fd < 0) ::CloseHandle(file);
    return fd;
}

static std::optional<FileState> state_of(HANDLE file);
static std::optional<FileState> state_on_disk(const std::string& host_path);

static FileId identity_of(const FileState& state) { return {state.volume, state.file}; }

static DWORD access_for(OpenMode mode) {
    return mode == OpenMode::update ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
}
static int flags_for(OpenMode mode) { return mode == OpenMode::update ? _O_RDWR : _O_RDONLY; }

// A private copy opened in place of the file it stands for; a copy that will not open is the
// temporary directory's failure.
static int open_private(const std::string& private_path, DWORD access, DWORD disposition,
                        int flags, std::int64_t* size) {
    int fd = open_handle(private_path, access, disposition, flags, size);
    if (fd < 0) give_up_dry_run();
    note_private_descriptor(fd);
    return fd;
}

// In a dry run the file opened (`real`) gives way to its private copy where it has one; a file
// opened to be changed gets one now, while `real` holds it.
static int private_stand_in(int real, std::string_view dos_path, const std::string& path,
                            OpenMode mode, std::int64_t* size) {
    auto opened = state_of(handle_of(real));
    if (!opened) {
        ::_close(real);
        g_open_error = OpenError::missing;
        return -1;
    }
    const FileId id = identity_of(*opened);
    std::optional<std::string> overlay = overlay_of(id);
    if (!overlay && mode == OpenMode::update) overlay = overlay_for_change(id, path, dos_path);
    if (!overlay) {
        if (mode == OpenMode::read) return real;
        ::_close(real);
        g_open_error = OpenError::missing;
        return -1;
    }
    ::_close(real);
    return open_private(*overlay, access_for(mode), OPEN_EXISTING, flags_for(mode), size);
}

static int open_on_disk(std::string_view dos_path, OpenMode mode, std::string* host_path,
                        std::int64_t* size) {
    g_open_error = OpenError::missing;
    if (fault_hits(FaultKind::open)) return -1;
    std::string path = *resolve(dos_path);
    if (host_path != nullptr) *host_path = path;
    return open_handle(path, access_for(mode), OPEN_EXISTING, flags_for(mode), size);
}

// A dry run opens the file on disk as the real run would (so that it fails alike), then its
// private copy instead.
int open_file(std::string_view dos_path, OpenMode mode, std::string* host_path,
              std::int64_t* size) {
    std::string path;
    const int fd = open_on_disk(dos_path, mode, &path, size);
    if (host_path != nullptr) *host_path = path;
    if (fd < 0 || !in_dry_run()) return fd;
    return private_stand_in(fd, dos_path, path, mode, size);
}

// A file of the program's own, for reading and writing: opened, or created empty when it is
// not there.
static int open_or_create(std::string_view dos_path, std::string* host_path) {
    if (fault_hits(FaultKind::open)) return -1;
    std::string path = *resolve(dos_path);
    if (host_path != nullptr) *host_path = path;
    return open_handle(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, _O_RDWR, nullptr);
}

// What marks a list for the system is hidden and system: the copy gets them too.
static bool carry_attributes(HANDLE list, HANDLE copy) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(list, &info)) return false;
    const DWORD bits = info.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    if (bits == 0) return true;
    FILE_BASIC_INFO basic{};  // times left at zero stay as they are
    basic.FileAttributes = bits;
    return ::SetFileInformationByHandle(copy, FileBasicInfo, &basic, sizeof basic) != 0;
}

int create_copy(std::string_view dos_path, int list_fd, std::string* host_path) {
    if (fault_hits(FaultKind::open)) return -1;
    std::string path = *resolve(dos_path);
    if (host_path != nullptr) *host_path = path;
    if (in_dry_run()) {
        // The real run fails on a directory in the copy's place.
        const DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            g_open_error = OpenError::not_a_file;
            return -1;
        }
        return open_private(overlay_for_new(path), GENERIC_WRITE, CREATE_ALWAYS, _O_WRONLY,
                            nullptr);
    }
    drop_stale_copy(wide(path));
    int fd = open_handle(path, GENERIC_WRITE, CREATE_NEW, _O_WRONLY, nullptr);
    if (fd < 0) return -1;
    if (!carry_attributes(handle_of(list_fd), handle_of(fd))) {
        ::_close(fd);
        drop_stale_copy(wide(path));
        return -1;
    }
    return fd;
}

static std::optional<FileState> state_of(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(file, &info)) return std::nullopt;
    FileState state;
    state.volume = info.dwVolumeSerialNumber;
    state.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    state.size = (static_cast<std::int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    const std::int64_t ticks =
        (static_cast<std::int64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
        info.ftLastWriteTime.dwLowDateTime;
    state.changed_ns = ticks * 100;
    return state;
}

// The lock of a file is a named mutex of the session, named by the file's identity (volume
// and file number), not a lock in the file: a run that waits for it need not keep the file
// open, which on Windows would bar the run that holds it from putting its copy in the file's
// place. The mutex of a descriptor is released when the descriptor is closed.
static std::map<int, HANDLE>& mutex_of_descriptor() {
    static std::map<int, HANDLE> mutexes;
    return mutexes;
}

static HANDLE mutex_for(const FileState& state) {
    wchar_t name[80];
    std::swprintf(name, sizeof name / sizeof name[0], L"Local\\marvolen-%016llx-%016llx",
                  static_cast<unsigned long long>(state.volume),
                  static_cast<unsigned long long>(state.file));
    return ::CreateMutexW(nullptr, FALSE, name);
}

static bool owned(DWORD waited) { return waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED; }

static void let_go(HANDLE mutex) {
    ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
}

// Waits for the mutex in short steps, so that a stop signal ends the wait.
static LockResult wait_for(HANDLE mutex, int seconds) {
    for (long waited_ms = 0;; waited_ms += 20) {
        if (owned(::WaitForSingleObject(mutex, 20))) return LockResult::locked;
        if (stop_signal() != 0) return LockResult::stopped;
        if (waited_ms >= seconds * 1000L) return LockResult::busy;
    }
}

std::optional<FileState> file_state(int fd) { return state_of(handle_of(fd)); }

// A dry run waits for a list that another run holds as the real run would, and skips it
// alike; once it has the lock, and the name still stands for the file, the private copy is
// made (or found) and opened, and the lock is let go at once: the dry run changes nothing.
static int open_locked_in_dry_run(std::string_view dos_path, int seconds, std::string* host_path,
                                  FileState* state, LockResult* lock, ReadAhead* ahead) {
    constexpr int kAttempts = 20;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string path;
        int real = open_on_disk(dos_path, OpenMode::update, &path, nullptr);
        if (real < 0) return -1;
        auto opened = file_state(real);
        HANDLE mutex = opened ? mutex_for(*opened) : nullptr;
        if (mutex == nullptr) {
            ::_close(real);
            return -1;
        }
        if (!owned(::WaitForSingleObject(mutex, 0))) {
            ::_close(real);
            *lock = wait_for(mutex, seconds);
            if (*lock != LockResult::locked) {
                ::CloseHandle(mutex);
                return -1;
            }
            real = open_on_disk(dos_path, OpenMode::update, &path, nullptr);
            if (real < 0) {
                let_go(mutex);
                return -1;
            }
        }
        auto mine = file_state(real);
        auto named = state_on_disk(path);
        if (!mine || !named || !mine->same_file(*opened) || !mine->same_file(*named)) {
            let_go(mutex);
            ::_close(real);
            continue;
        }
        const int fd = private_stand_in(real, dos_path, path, OpenMode::update, nullptr);
        let_go(mutex);
        if (fd < 0) return -1;
        if (ahead != nullptr) ahead->got = read_bytes_at(fd, ahead->offset, ahead->into, ahead->size);
        auto copy = file_state(fd);
        if (!copy) {
            close_file(fd);
            return -1;
        }
        *lock = LockResult::locked;
        if (host_path != nullptr) *host_path = path;
        if (state != nullptr) *state = *copy;
        return fd;
    }
    *lock = LockResult::busy;
    return -1;
}

int open_locked(std::string_view dos_path, bool create, int seconds, std::string* host_path,
                FileState* state, LockResult* lock, ReadAhead* ahead) {
    constexpr int kAttempts = 20;
    if (!create && in_dry_run()) {
        *lock = LockResult::locked;
        return open_locked_in_dry_run(dos_path, seconds, host_path, state, lock, ahead);
    }
    std::string path;
    auto open_it = [&] {
        return create ? open_or_create(dos_path, &path)
                      : open_file(dos_path, OpenMode::update, &path, nullptr);
    };
    *lock = LockResult::locked;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        int fd = open_it();
        if (fd < 0) return -1;
        auto opened = file_state(fd);
        HANDLE mutex = opened ? mutex_for(*opened) : nullptr;
        if (mutex == nullptr) {
            ::_close(fd);
            return -1;
        }
        if (!owned(::WaitForSingleObject(mutex, 0))) {
            // Another run has it: wait with the file closed, then open it again.
            ::_close(fd);
            *lock = wait_for(mutex, seconds);
            if (*lock != LockResult::locked) {
                ::CloseHandle(mutex);
                return -1;
            }
            fd = open_it();
            if (fd < 0) {
                let_go(mutex);
                return -1;
            }
        }
        if (ahead != nullptr) ahead->got = read_bytes_at(fd, ahead->offset, ahead->into, ahead->size);
        auto mine = file_state(fd);
        auto named = path_state(path);
        if (mine && named && mine->same_file(*opened) && mine->same_file(*named)) {
            mutex_of_descriptor()[fd] = mutex;
            *lock = LockResult::locked;
            if (host_path != nullptr) *host_path = path;
            if (state != nullptr) *state = *mine;
            return fd;
        }
        let_go(mutex);
        ::_close(fd);
    }
    *lock = LockResult::busy;
    return -1;
}

bool lock_new_file(int fd) {
    auto state = file_state(fd);
    HANDLE mutex = state ? mutex_for(*state) : nullptr;
    if (mutex == nullptr) return false;
    if (!owned(::WaitForSingleObject(mutex, 0))) {
        ::CloseHandle(mutex);
        return false;
    }
    mutex_of_descriptor()[fd] = mutex;
    return true;
}

static std::optional<FileState> state_on_disk(const std::string& host_path) {
    HANDLE file = ::CreateFileW(wide(host_path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<FileState> state = state_of(file);
    ::CloseHandle(file);
    return state;
}

// In a dry run a file's name stands for its private copy where it has one.
std::optional<FileState> path_state(const std::string& host_path) {
    if (!in_dry_run()) return state_on_disk(host_path);
    std::optional<std::string> overlay = new_overlay_of(host_path);
    if (!overlay) {
        auto on_disk = state_on_disk(host_path);
        if (!on_disk) return std::nullopt;
        overlay = overlay_of(identity_of(*on_disk));
        if (!overlay) return on_disk;
    }
    return state_on_disk(*overlay);
}

// A write to a private copy that fails is the temporary directory's failure, which the real
// run would not meet: the dry run ends there.
static bool written(int fd, bool ok) {
    if (!ok && in_dry_run() && is_private_descriptor(fd)) give_up_dry_run();
    return ok;
}

long read_bytes_at(int fd, std::int64_t offset, char* into, std::size_t size) {
    if (fault_hits(FaultKind::read)) return -1;
    if (::_lseeki64(fd, offset, SEEK_SET) != offset) return -1;
    unsigned chunk = size > INT_MAX ? INT_MAX : static_cast<unsigned>(size);
    return ::_read(fd, into, chunk);
}

static bool write_all(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        unsigned chunk = size > INT_MAX ? INT_MAX : static_cast<unsigned>(size);
        int put = ::_write(fd, bytes, chunk);
        if (put <= 0) return false;
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

bool write_bytes(int fd, const char* bytes, std::size_t size) {
    if (fault_hits(FaultKind::write)) return false;
    return written(fd, write_all(fd, bytes, size));
}

bool write_bytes_at(int fd, std::int64_t offset, const char* bytes, std::size_t size) {
    if (fault_hits(FaultKind::write)) return false;
    if (::_lseeki64(fd, offset, SEEK_SET) != offset) return false;
    return written(fd, write_all(fd, bytes, size));
}

bool sync_file(int fd) {
    if (fault_hits(FaultKind::sync)) return false;
    return written(fd, ::FlushFileBuffers(handle_of(fd)) != 0);
}

// The sync at the end does all the waiting: the host has no call that only starts it.
bool start_write_back(int, std::int64_t, std::int64_t) { return true; }

static void release_lock_of(int fd) {
    auto found = mutex_of_descriptor().find(fd);
    if (found == mutex_of_descriptor().end()) return;
    let_go(found->second);
    mutex_of_descriptor().erase(found);
}

bool close_file(int fd) {
    const bool fails = fault_hits(FaultKind::close);
    const bool closed = ::_close(fd) == 0;
    release_lock_of(fd);
    if (!fails) written(fd, closed);
    forget_private_descriptor(fd);
    return closed && !fails;
}

// A file kept open would keep other runs from renaming over it: it is closed, which checks it.
bool release_locked(int fd, bool) { return close_file(fd); }

bool check_writes(int fd) {
    const int twin = ::_dup(fd);
    return twin >= 0 && close_file(twin);
}

std::optional<FileState> locked_state(int fd, const std::string& host_path, ReadAhead* ahead) {
    if (ahead != nullptr) ahead->got = read_bytes_at(fd, ahead->offset, ahead->into, ahead->size);
    auto mine = file_state(fd);
    if (!mine) return std::nullopt;
    auto named = path_state(host_path);
    if (!named || !mine->same_file(*named)) return std::nullopt;
    return mine;
}

std::optional<FileState> state_after_own_write(int fd, const FileState&) { return file_state(fd); }

bool path_in_state(const std::string& host_path, const FileState& state) {
    return path_state(host_path) == state;
}

bool truncate_file(int fd, std::int64_t size) {
    if (fault_hits(FaultKind::write)) return false;
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = size;
    return written(fd, ::SetFileInformationByHandle(handle_of(fd), FileEndOfFileInfo, &end,
                                                    sizeof end) != 0);
}

// One MoveFileExW replaces the list: the old list stays whole until the new one takes its
// name, and stays in place when the move fails.
bool replace(const std::string& copy_host_path, const std::string& list_host_path) {
    if (fault_hits(FaultKind::rename)) return false;
    if (in_dry_run()) {
        auto list = state_on_disk(list_host_path);
        return list && overlay_replace(copy_host_path, identity_of(*list));
    }
    std::wstring copy = wide(copy_host_path);
    std::wstring target = final_path(wide(list_host_path));
    return ::MoveFileExW(copy.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// Windows will not put a file in the place of one that is open: the list is closed first, its
// lock held until the move is done. A program that has the list open for a moment (a run
// that looks at it before it waits) makes the move fail; it is tried again for a while.
bool replace_locked(const std::string& copy_host_path, const std::string& list_host_path,
                    int list_fd) {
    HANDLE mutex = nullptr;
    auto found = mutex_of_descriptor().find(list_fd);
    if (found != mutex_of_descriptor().end()) {
        mutex = found->second;
        mutex_of_descriptor().erase(found);
    }
    // The list was only read: a failed close of it loses nothing.
    close_file(list_fd);
    bool replaced = replace(copy_host_path, list_host_path);
    for (int tries = 0; !replaced && tries < 200; ++tries) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) break;
        ::Sleep(5);
        replaced = replace(copy_host_path, list_host_path);
    }
    if (mutex != nullptr) let_go(mutex);
    return replaced;
}

static std::string narrow(const std::wstring& name) {
    if (name.empty() || name.size() > INT_MAX) return {};
    const int length = static_cast<int>(name.size());
    int size = ::WideCharToMultiByte(CP_ACP, 0, name.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string converted(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, name.data(), length, converted.data(), size, nullptr, nullptr);
    return converted;
}

std::optional<std::string> find_same_file(const std::string& directory, std::uint64_t volume,
                                          std::uint64_t file) {
    const std::wstring folder = wide(directory.empty() ? "." : directory);
    WIN32_FIND_DATAW entry;
    HANDLE listing = ::FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<std::string> found;
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        const std::wstring path = folder + L"\\" + entry.cFileName;
        HANDLE candidate = ::CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (candidate == INVALID_HANDLE_VALUE) continue;
        const std::optional<FileState> state = state_of(candidate);
        ::CloseHandle(candidate);
        if (!state || state->volume != volume || state->file != file) continue;
        const std::string name = narrow(entry.cFileName);
        if (!name.empty() && (!found || name < *found)) found = name;
    } while (::FindNextFileW(listing, &entry));
    ::FindClose(listing);
    return found;
}

bool could_write(const std::string& host_path, std::int64_t new_size) {
    const DWORD attributes = ::GetFileAttributesW(wide(host_path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0)
        return false;
    if (new_size < 0) return true;
    ULARGE_INTEGER available;
    if (!::GetDiskFreeSpaceExW(wide(directory_of(host_path)).c_str(), &available, nullptr,
                               nullptr))
        return true;
    return available.QuadPart >= static_cast<std::uint64_t>(new_size);
}

void remove_copy(const std::string& copy_host_path) {
    if (in_dry_run()) return overlay_remove(copy_host_path);
    ::DeleteFileW(wide(copy_host_path).c_str());
}

// The C runtime would write every "\n" as CR LF; the program's output is the same bytes on
// every host.
void prepare_console() {
    std::fflush(stdout);
    std::fflush(stderr);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}

}  // namespace marvolen::host
