// The bare calls of Windows (host_calls.h), and the operations of host_files.h that are no more
// than a call. DOS paths are the system's own: a path goes to the system as it was composed,
// with its drive letter, backslashes and spelling; the system maps drives and ignores case.
// Files are opened in binary mode, so the DOS text translation of the text layer is the same
// code as on every other host.
#include "host/host_calls.h"

#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <io.h>

#include "host/contained_path.h"
#include "host/host_files.h"
#include "host/wide_path.h"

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

int open_handle(const std::string& host_path, DWORD access, DWORD disposition, int flags,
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
        OpenError why = directory ? OpenError::not_a_file
                        : error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION
                            ? OpenError::denied
                            : OpenError::missing;
        // Longer than the system takes, as a whole or in one of its names.
        if (error == ERROR_FILENAME_EXCED_RANGE || path.size() > kLongestSystemPath)
            why = OpenError::too_long;
        set_open_error(why);
        return -1;
    }
    set_open_error(OpenError::none);
    LARGE_INTEGER bytes;
    if (!is_regular(file) || (size != nullptr && !::GetFileSizeEx(file, &bytes))) {
        ::CloseHandle(file);
        set_open_error(OpenError::not_a_file);
        return -1;
    }
    if (size != nullptr) *size = static_cast<std::int64_t>(bytes.QuadPart);
    int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), flags | _O_BINARY);
    if (fd < 0) ::CloseHandle(file);
    return fd;
}

DWORD access_for(OpenMode mode) {
    return mode == OpenMode::update ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
}
int flags_for(OpenMode mode) { return mode == OpenMode::update ? _O_RDWR : _O_RDONLY; }

std::optional<FileState> state_of(HANDLE file) {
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

// What marks a list for the system is hidden and system: the copy gets them too.
bool carry_attributes(HANDLE list, HANDLE copy) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(list, &info)) return false;
    const DWORD bits = info.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    if (bits == 0) return true;
    FILE_BASIC_INFO basic{};  // times left at zero stay as they are
    basic.FileAttributes = bits;
    return ::SetFileInformationByHandle(copy, FileBasicInfo, &basic, sizeof basic) != 0;
}

std::string narrow(const std::wstring& name) {
    if (name.empty() || name.size() > INT_MAX) return {};
    const int length = static_cast<int>(name.size());
    int size = ::WideCharToMultiByte(CP_ACP, 0, name.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string converted(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, name.data(), length, converted.data(), size, nullptr, nullptr);
    return converted;
}

unsigned chunk_of(std::size_t size) {
    return size > INT_MAX ? INT_MAX : static_cast<unsigned>(size);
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

int bare::open_path(std::string_view dos_path, OpenMode mode, std::string* host_path,
                    std::int64_t* size, bool) {
    std::string path = *resolve(dos_path);
    if (host_path != nullptr) *host_path = path;
    return open_handle(path, access_for(mode), OPEN_EXISTING, flags_for(mode), size);
}

int bare::open_or_create(std::string_view dos_path, std::string* host_path) {
    std::string path = *resolve(dos_path);
    if (host_path != nullptr) *host_path = path;
    return open_handle(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, _O_RDWR, nullptr);
}

int bare::open_private(const std::string& private_path, OpenMode mode, bool fresh,
                       std::int64_t* size) {
    if (fresh) return open_handle(private_path, GENERIC_WRITE, CREATE_ALWAYS, _O_WRONLY, size);
    return open_handle(private_path, access_for(mode), OPEN_EXISTING, flags_for(mode), size);
}

// The real run fails on a directory in the copy's place.
bool bare::could_make_copy(const std::string& host_path) {
    const DWORD attributes = ::GetFileAttributesW(wide(host_path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        set_open_error(OpenError::not_a_file);
        return false;
    }
    return true;
}

int bare::create_copy(const std::string& host_path, int list_fd) {
    drop_stale_copy(wide(host_path));
    int fd = open_handle(host_path, GENERIC_WRITE, CREATE_NEW, _O_WRONLY, nullptr);
    if (fd < 0) return -1;
    if (!carry_attributes(handle_of(list_fd), handle_of(fd))) {
        ::_close(fd);
        drop_stale_copy(wide(host_path));
        return -1;
    }
    return fd;
}

std::optional<FileState> file_state(int fd) { return state_of(handle_of(fd)); }

std::optional<FileState> bare::state_on_disk(const std::string& host_path) {
    HANDLE file = ::CreateFileW(wide(host_path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<FileState> state = state_of(file);
    ::CloseHandle(file);
    return state;
}

long bare::read_at(int fd, std::int64_t offset, char* into, std::size_t size) {
    if (::_lseeki64(fd, offset, SEEK_SET) != offset) return -1;
    return ::_read(fd, into, chunk_of(size));
}

long bare::write_some(int fd, const char* bytes, std::size_t size) {
    return ::_write(fd, bytes, chunk_of(size));
}

long bare::write_some_at(int fd, std::int64_t offset, const char* bytes, std::size_t size) {
    if (::_lseeki64(fd, offset, SEEK_SET) != offset) return -1;
    return ::_write(fd, bytes, chunk_of(size));
}

// The C runtime repeats what a signal cut short itself.
bool bare::worth_retrying(int) { return false; }

bool bare::sync(int fd) { return ::FlushFileBuffers(handle_of(fd)) != 0; }

// The sync at the end does all the waiting: the host has no call that only starts it.
const bool bare::kStartsWriteBack = false;
bool bare::start_write_back(int, std::int64_t, std::int64_t) { return true; }

bool bare::truncate(int fd, std::int64_t size) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = size;
    return ::SetFileInformationByHandle(handle_of(fd), FileEndOfFileInfo, &end, sizeof end) != 0;
}

int bare::duplicate(int fd) { return ::_dup(fd); }

bool bare::close_may_report_writes(int) { return true; }

bool bare::close(int fd) { return ::_close(fd) == 0; }

// One MoveFileExW replaces the list: the old list stays whole until the new one takes its
// name, and stays in place when the move fails.
bool bare::replace(const std::string& copy_host_path, const std::string& list_host_path) {
    std::wstring copy = wide(copy_host_path);
    std::wstring target = final_path(wide(list_host_path));
    return ::MoveFileExW(copy.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void bare::remove(const std::string& host_path) { ::DeleteFileW(wide(host_path).c_str()); }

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

// The C runtime would write every "\n" as CR LF; the program's output is the same bytes on
// every host.
void prepare_console() {
    std::fflush(stdout);
    std::fflush(stderr);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}

}  // namespace marvolen::host
